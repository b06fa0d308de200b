#include "tests/music/module_file.h"

#include <fstream>
#include <iterator>
#include <set>
#include <utility>

namespace music_test {
namespace {

uint32_t word_at(const std::vector<uint8_t>& b, size_t offset) {
  return offset + 1 < b.size() ? (uint32_t{b[offset]} << 8) | b[offset + 1] : 0;
}

}  // namespace

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ModuleFile parse_module(const std::vector<uint8_t>& bytes) {
  ModuleFile m;
  m.bytes = bytes;
  if (bytes.size() < 1084) return m;
  for (int i = 0; i < 31; ++i) {
    const size_t at = 20 + 30 * static_cast<size_t>(i);
    SampleRecord& s = m.samples[i];
    for (size_t k = 0; k < 22 && bytes[at + k] != 0; ++k)
      s.name.push_back(static_cast<char>(bytes[at + k]));
    s.length = 2 * word_at(bytes, at + 22);
    s.finetune = bytes[at + 24];
    s.volume = bytes[at + 25];
    s.loop_start = 2 * word_at(bytes, at + 26);
    s.loop_length = 2 * word_at(bytes, at + 28);
  }
  m.song_length = bytes[950];
  m.restart = bytes[951];
  uint32_t highest = 0;
  for (int i = 0; i < 128; ++i) {
    m.orders[i] = bytes[952 + static_cast<size_t>(i)];
    if (m.orders[i] > highest) highest = m.orders[i];
  }
  m.pattern_count = highest + 1;
  uint32_t offset = 1084 + m.pattern_count * 1024;
  for (SampleRecord& s : m.samples) {
    s.data_offset = offset;
    offset += s.length;
  }
  m.expected_size = offset;
  return m;
}

ModuleCell ModuleFile::cell(uint32_t pattern, uint32_t row, uint32_t channel) const {
  const size_t at = 1084 + pattern * 1024 + row * 16 + channel * 4;
  ModuleCell c;
  if (at + 3 >= bytes.size()) return c;
  c.sample = static_cast<uint8_t>((bytes[at] & 0xF0) | (bytes[at + 2] >> 4));
  c.period = static_cast<uint16_t>(((bytes[at] & 0x0F) << 8) | bytes[at + 1]);
  c.effect = bytes[at + 2] & 0x0F;
  c.param = bytes[at + 3];
  return c;
}

double seconds_before_repeat(const ModuleFile& m, uint32_t& rows) {
  std::set<std::pair<uint32_t, uint32_t>> played;
  uint32_t speed = 6, ticks_per_second = 50, position = 0, break_row = 0;
  double seconds = 0;
  rows = 0;
  for (;;) {
    if (position >= m.song_length) position = m.restart < 120 ? m.restart : 0;
    const uint32_t entry = position++;
    const uint32_t pattern = m.orders[entry];
    uint32_t row = break_row;
    break_row = 0;
    while (row < 64) {
      if (!played.insert({entry, row}).second) return seconds;
      bool leave = false;
      for (uint32_t c = 0; c < 4; ++c) {
        const ModuleCell cell = m.cell(pattern, row, c);
        if (cell.effect == 0xF && cell.param >= 1 && cell.param <= 31) speed = cell.param;
        if (cell.effect == 0xF && cell.param >= 32) ticks_per_second = 2u * cell.param / 5;
        if (cell.effect == 0xB) {
          position = cell.param;
          leave = true;
        }
        if (cell.effect == 0xD) {
          const uint32_t d = cell.param >= 0x64 ? 0x63 : cell.param;
          break_row = 10 * (d >> 4) + (d & 0x0F);
          leave = true;
        }
      }
      seconds += static_cast<double>(speed) / ticks_per_second;
      ++rows;
      row = leave ? 64 : row + 1;
    }
  }
}

}  // namespace music_test
