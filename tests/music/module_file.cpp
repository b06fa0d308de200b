/*
 * Takes a four-channel module apart and works out how long its song plays before it repeats.
 * parse_module keeps a copy of the bytes next to the header fields it reads, because cell()
 * decodes pattern data from that copy on demand. seconds_before_repeat then follows the orders
 * through cell(), so it needs a parsed module. Input that is too short gives default values, not
 * an error.
 */
#include "tests/music/module_file.h"

#include <fstream>
#include <iterator>
#include <set>
#include <utility>

#include "player/module_format.h"

namespace music_test {
namespace {

// The generator writes "M.K." modules.
constexpr uint16_t channels = 4;

// Big-endian, so bytes 01 02 give 258. A word that runs past the end reads as 0.
uint32_t word_at(const std::vector<uint8_t>& b, size_t offset) {
  return offset + 1 < b.size() ? (uint32_t{b[offset]} << 8) | b[offset + 1] : 0;
}

}  // namespace

// A file that cannot be opened gives an empty vector.
std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ModuleFile parse_module(const std::vector<uint8_t>& bytes) {
  ModuleFile m;
  m.bytes = bytes;
  // The fixed header offsets below rely on this check.
  if (bytes.size() < player::header_size) return m;
  for (size_t i = 0; i < player::sample_count_max; ++i) {
    const size_t at = player::sample_record_offset + player::sample_record_size * i;
    SampleRecord& s = m.samples[i];
    for (size_t k = 0; k < player::sample_name_bytes && bytes[at + k] != 0; ++k)
      s.name.push_back(static_cast<char>(bytes[at + k]));
    // The file counts in 16-bit words; the fields here hold bytes.
    s.length = 2 * word_at(bytes, at + player::sample_length_field);
    s.finetune = bytes[at + player::sample_finetune_field];
    s.volume = bytes[at + player::sample_volume_field];
    s.loop_start = 2 * word_at(bytes, at + player::sample_loop_start_field);
    s.loop_length = 2 * word_at(bytes, at + player::sample_loop_length_field);
  }
  m.song_length = bytes[player::song_length_offset_31];
  m.restart = bytes[player::song_length_offset_31 + 1];
  uint32_t highest = 0;
  // Covers the whole order table, also the entries past the song length, since patterns named
  // there take up room as well. Highest entry 2 means 3 patterns.
  for (size_t i = 0; i < player::order_count; ++i) {
    m.orders[i] = bytes[player::order_offset_31 + i];
    if (m.orders[i] > highest) highest = m.orders[i];
  }
  m.pattern_count = highest + 1;
  uint32_t offset = player::header_size + m.pattern_count * player::pattern_size(channels);
  for (SampleRecord& s : m.samples) {
    // Sample data follows the patterns back to back, in record order.
    s.data_offset = offset;
    offset += s.length;
  }
  m.expected_size = offset;
  return m;
}

ModuleCell ModuleFile::cell(uint32_t pattern, uint32_t row, uint32_t channel) const {
  const size_t at = player::header_size + pattern * player::pattern_size(channels) +
                    (row * channels + channel) * player::bytes_per_cell;
  ModuleCell c;
  if (at + 3 >= bytes.size()) return c;
  const player::Cell cell =
      player::decode_cell(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]);
  c.sample = static_cast<uint8_t>(cell.sample);
  c.period = cell.period;
  c.effect = cell.effect;
  c.param = cell.param;
  return c;
}

// Adds up row times until an order position and row come round a second time; rows receives the
// number of rows played.
double seconds_before_repeat(const ModuleFile& m, uint32_t& rows) {
  std::set<std::pair<uint32_t, uint32_t>> played;
  // 6 ticks at 50 a second make a row 0.12 s.
  uint32_t speed = 6, ticks_per_second = 50, position = 0, break_row = 0;
  double seconds = 0;
  rows = 0;
  for (;;) {
    if (position >= m.song_length) position = m.restart < 120 ? m.restart : 0;
    const uint32_t entry = position++;
    const uint32_t pattern = m.orders[entry];
    uint32_t row = break_row;
    break_row = 0;
    while (row < player::rows_per_pattern) {
      // Keyed by order position, not pattern, so a pattern listed twice counts twice.
      if (!played.insert({entry, row}).second) return seconds;
      bool leave = false;
      for (uint32_t c = 0; c < channels; ++c) {
        const ModuleCell cell = m.cell(pattern, row, c);
        if (cell.effect == 0xF && cell.param >= 1 && cell.param <= 31) speed = cell.param;
        // Tempo 125 gives 50 ticks a second; fractions are dropped.
        if (cell.effect == 0xF && cell.param >= 32) ticks_per_second = 2u * cell.param / 5;
        if (cell.effect == 0xB) {
          position = cell.param;
          leave = true;
        }
        if (cell.effect == 0xD) {
          const uint32_t d = cell.param >= 0x64 ? 0x63 : cell.param;
          // The digits are decimal: 0x12 means row 12.
          break_row = 10 * (d >> 4) + (d & 0x0F);
          leave = true;
        }
      }
      // Added after all channels, so a speed change already applies to its own row.
      seconds += static_cast<double>(speed) / ticks_per_second;
      ++rows;
      row = leave ? player::rows_per_pattern : row + 1;
    }
  }
}

}  // namespace music_test
