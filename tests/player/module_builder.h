// Builds ProTracker module files in memory for the player's tests: the
// 31-sample form with any signature, or the 15-sample form without one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace player_test {

struct SampleSpec {
  uint16_t length_words = 0;
  uint8_t finetune = 0;
  uint8_t volume = 64;
  uint16_t loop_start = 0;   // words (31 samples) or bytes (15 samples), as stored
  uint16_t loop_length = 0;  // likewise
  // The sample's bytes in the file; when empty, 2 x length_words bytes of
  // sample_byte(sample index, k) are written.
  std::vector<uint8_t> data;

  SampleSpec& loop(uint16_t start, uint16_t length) {
    loop_start = start;
    loop_length = length;
    return *this;
  }
  SampleSpec& with_finetune(uint8_t value) {
    finetune = value;
    return *this;
  }
  SampleSpec& with_volume(uint8_t value) {
    volume = value;
    return *this;
  }
};

// A sample of `words` 16-bit words of default data, volume 64, no loop.
inline SampleSpec sample_of(uint16_t words) {
  SampleSpec spec;
  spec.length_words = words;
  return spec;
}

struct ModuleSpec {
  // Four bytes at the signature's offset; empty makes a 15-sample module, which has
  // no signature field.
  std::string signature = "M.K.";
  uint8_t song_length = 1;
  uint8_t restart_position = 0x7F;
  std::array<uint8_t, 128> orders{};
  // Pattern bytes as they follow the header; when empty, enough zero bytes
  // for the patterns the orders name (highest + 1) at `channels`.
  std::vector<uint8_t> patterns;
  uint16_t channels = 4;  // only used to size default patterns
  // Sample i + 1; the rest of the records stay zero.
  std::vector<SampleSpec> samples;
  // Cut the file to this many bytes (0: keep it whole).
  size_t truncate_to = 0;
};

// The byte that default sample data holds at position k of sample `index`.
uint8_t sample_byte(size_t index, size_t k);

// Number of patterns the orders name (highest entry + 1, up to 256).
size_t pattern_count(const ModuleSpec& spec);

std::vector<uint8_t> build_module(const ModuleSpec& spec);

// The data bytes that the file holds for sample `index` of `spec`.
std::vector<uint8_t> sample_data(const ModuleSpec& spec, size_t index);

// One pattern cell's four bytes.
std::array<uint8_t, 4> make_cell(uint8_t sample, uint16_t period, uint8_t effect, uint8_t param);

// Puts a cell into pattern bytes laid out for `channels` channels.
void set_cell(std::vector<uint8_t>& patterns, uint16_t channels, size_t pattern, size_t row,
              size_t channel, const std::array<uint8_t, 4>& cell);

}  // namespace player_test
