// A ProTracker "M.K." module read back from its bytes, for checking what the
// generator wrote, and the playing time of its order list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace music_test {

struct SampleRecord {
  std::string name;
  uint32_t length = 0;  // bytes
  uint8_t finetune = 0;
  uint8_t volume = 0;
  uint32_t loop_start = 0;   // bytes
  uint32_t loop_length = 0;  // bytes
  uint32_t data_offset = 0;  // file offset of the first byte
};

struct ModuleCell {
  uint8_t sample = 0;
  uint16_t period = 0;
  uint8_t effect = 0;
  uint8_t param = 0;
};

struct ModuleFile {
  std::vector<uint8_t> bytes;
  SampleRecord samples[31];
  uint8_t song_length = 0;
  uint8_t restart = 0;
  uint8_t orders[128] = {};
  uint32_t pattern_count = 0;
  uint32_t expected_size = 0;  // what header, patterns and samples add up to

  ModuleCell cell(uint32_t pattern, uint32_t row, uint32_t channel) const;
};

std::vector<uint8_t> read_bytes(const std::string& path);
ModuleFile parse_module(const std::vector<uint8_t>& bytes);

// Seconds from the start until replay comes back to an order entry and row
// it has played, following the orders, pattern breaks, position jumps and
// the speed and tempo effects as the player does (tempo T: floor(2T/5)
// ticks a second). `rows` receives the number of rows played.
double seconds_before_repeat(const ModuleFile& module, uint32_t& rows);

}  // namespace music_test
