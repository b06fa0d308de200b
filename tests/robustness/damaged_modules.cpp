/*
 * Builds damaged copies of a 31-sample module in memory, leaving the module passed in untouched.
 * The header is first turned into section positions, which then say where to truncate a copy and
 * where the pattern cells to overwrite lie; the random flips need only the sizes. Header fields
 * are read and written without bounds checks, so the input must hold at least a complete header.
 * Each copy carries a name for test output and the load result to expect from it.
 */
#include "tests/robustness/damaged_modules.h"

#include <algorithm>
#include <random>

#include "player/module_format.h"

namespace robustness_test {

namespace {

constexpr size_t title_bytes = player::title_bytes;
constexpr size_t record_bytes = player::sample_record_size;
constexpr size_t sample_records = player::sample_count_max;
constexpr size_t song_length_offset = player::song_length_offset_31;
constexpr size_t orders_offset = player::order_offset_31;
constexpr size_t order_count = player::order_count;
constexpr size_t signature_offset = player::signature_offset;
constexpr size_t header_bytes = player::header_size;

// Samples count from 0 here, so the last record is record(30).
size_t record(size_t sample) { return title_bytes + sample * record_bytes; }

// Module words are stored high byte first. The caller must make sure that both bytes lie inside
// the vector.
uint16_t read_be16(const Bytes& b, size_t at) {
  return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}
void write_be16(Bytes& b, size_t at, uint16_t value) {
  b[at] = static_cast<uint8_t>(value >> 8);
  b[at + 1] = static_cast<uint8_t>(value);
}

// Calls `cell(bytes, index)` for every cell of every pattern in the file.
template <typename F>
void for_each_cell(Bytes& module, const ModuleLayout& layout, F cell) {
  // The end is limited to the file's size, and the loop takes only whole four-byte cells, so a
  // module shorter than its header promises is not overrun. The index runs on across channels,
  // rows and patterns.
  const size_t end =
      std::min(module.size(), layout.patterns_start + layout.pattern_count * layout.pattern_bytes);
  size_t index = 0;
  for (size_t at = layout.patterns_start; at + 4 <= end; at += 4, ++index) cell(&module[at], index);
}

// Works on its own copy, which `change` may edit or resize. Unlike the struct's default of `any`,
// the expectation here is that the damaged module still loads.
DamagedModule with(const Bytes& module, std::string name, auto change, Load load = Load::loads) {
  DamagedModule damaged{std::move(name), module, load};
  change(damaged.bytes);
  return damaged;
}

}  // namespace

ModuleLayout layout_of(const Bytes& module) {
  ModuleLayout layout;
  size_t highest = 0;
  // All the order entries are searched, including those beyond the song length, because a pattern
  // named only there still takes up room in front of the sample data. A highest entry of 7 means 8
  // patterns.
  for (size_t i = 0; i < order_count; ++i)
    highest = std::max<size_t>(highest, module[orders_offset + i]);
  layout.pattern_count = highest + 1;
  size_t at = layout.patterns_start + layout.pattern_count * layout.pattern_bytes;
  for (size_t s = 0; s < sample_records; ++s) {
    // The length field counts words: 1500 stands for 3000 bytes.
    const size_t length = size_t{read_be16(module, record(s) + player::sample_length_field)} * 2;
    // Empty samples get no entry, so an index into these lists is not a sample number.
    if (length == 0) continue;
    layout.sample_starts.push_back(at);
    layout.sample_lengths.push_back(length);
    // Sample data lies end to end in record order. The positions come from the header alone and
    // may reach past the end of a short file.
    at += length;
  }
  return layout;
}

std::vector<DamagedModule> cuts(const Bytes& module) {
  const ModuleLayout layout = layout_of(module);
  // Each number is how many bytes are kept, so "at 950" ends just before the song length byte. The
  // point inside the first pattern adds 2 to half a pattern in order to split a four-byte cell.
  std::vector<std::pair<std::string, size_t>> points = {
      {"empty", 0},
      {"after the title", title_bytes},
      {"in the first sample record", record(0) + 11},
      {"after the first sample record", record(1)},
      {"in the sixteenth sample record", record(15) + 23},
      {"in the last sample record", record(30) + 29},
      {"at 950", song_length_offset},
      {"at 951", song_length_offset + 1},
      {"at 952", orders_offset},
      {"at 1080", signature_offset},
      {"at 1084", header_bytes},
      {"inside the first pattern", header_bytes + layout.pattern_bytes / 2 + 2},
  };
  // The cut after the last pattern falls on the same byte as the start of the first sample's data,
  // so that size is tried under both names.
  for (size_t p = 1; p <= layout.pattern_count; ++p) {
    points.emplace_back("after pattern " + std::to_string(p - 1),
                        layout.patterns_start + p * layout.pattern_bytes);
  }
  for (size_t s = 0; s < layout.sample_starts.size(); ++s) {
    points.emplace_back("at the start of sample data " + std::to_string(s),
                        layout.sample_starts[s]);
    points.emplace_back("in the middle of sample data " + std::to_string(s),
                        layout.sample_starts[s] + layout.sample_lengths[s] / 2 + 1);
  }
  points.emplace_back("one byte short", module.size() - 1);
  std::vector<DamagedModule> out;
  for (const auto& [name, at] : points) {
    // The header may promise more data than the file has; such a point cannot be cut and is left
    // out.
    if (at > module.size()) continue;
    out.push_back({"cut " + name, Bytes(module.begin(), module.begin() + static_cast<long>(at))});
  }
  return out;
}

std::vector<DamagedModule> bit_flips(const Bytes& module, size_t count, size_t flips,
                                     uint32_t seed) {
  // One generator serves all the copies, so the seed fixes the whole set, and each copy's flips
  // depend on the ones drawn before it.
  std::mt19937 random(seed);
  std::vector<DamagedModule> out;
  for (size_t v = 0; v < count; ++v) {
    DamagedModule damaged{"bit flips " + std::to_string(v), module};
    // Half of the flips in the header, where one bit changes the most.
    std::uniform_int_distribution<size_t> header(0, header_bytes - 1),
        anywhere(0, module.size() - 1);
    std::uniform_int_distribution<int> bit(0, 7);
    for (size_t f = 0; f < flips; ++f) {
      // Even flips go to the header and odd ones anywhere, so 40 flips put at least 20 in the
      // header. The header range is not limited by the file's size, hence the need for a complete
      // header.
      const size_t at = f % 2 == 0 ? header(random) : anywhere(random);
      damaged.bytes[at] = static_cast<uint8_t>(damaged.bytes[at] ^ (1u << bit(random)));
    }
    out.push_back(std::move(damaged));
  }
  return out;
}

std::vector<DamagedModule> field_damage(const Bytes& module) {
  const ModuleLayout layout = layout_of(module);
  std::vector<DamagedModule> out;
  out.push_back(with(module, "sample lengths of 65,535 words", [](Bytes& b) {
    for (size_t s = 0; s < sample_records; ++s)
      write_be16(b, record(s) + player::sample_length_field, 0xFFFF);
  }));
  out.push_back(with(module, "loops that start past the end", [](Bytes& b) {
    for (size_t s = 0; s < sample_records; ++s) {
      // The fields count words, so a sample of 1500 words gets a loop start of 1600.
      const uint16_t length = read_be16(b, record(s) + player::sample_length_field);
      write_be16(b, record(s) + player::sample_loop_start_field,
                 static_cast<uint16_t>(length + 100));
      write_be16(b, record(s) + player::sample_loop_length_field, 0xFFFF);
    }
  }));
  out.push_back(with(module, "loops that run past the end", [](Bytes& b) {
    for (size_t s = 0; s < sample_records; ++s) {
      // A length of 1500 words gives a loop from 750 that is 34,268 long: the start is inside the
      // sample and the end far outside.
      const uint16_t length = read_be16(b, record(s) + player::sample_length_field);
      write_be16(b, record(s) + player::sample_loop_start_field, static_cast<uint16_t>(length / 2));
      write_be16(b, record(s) + player::sample_loop_length_field,
                 static_cast<uint16_t>(length + 0x8000));
    }
  }));
  out.push_back(with(
      module, "order entries of 255",
      [](Bytes& b) {
        // At 128 the song takes in the whole order table, and every third entry from the first on
        // becomes 255, so the damage is met at position 0.
        b[song_length_offset] = 128;
        for (size_t i = 0; i < order_count; ++i)
          b[orders_offset + i] = i % 3 == 0 ? 255 : b[orders_offset + i];
      },
      Load::fails));
  out.push_back(with(module, "song length of 200", [](Bytes& b) { b[song_length_offset] = 200; }));
  out.push_back(with(module, "sample numbers 32 to 255", [&](Bytes& b) {
    for_each_cell(b, layout, [](uint8_t* cell, size_t index) {
      // A cell splits the sample number: the high four bits sit in byte 0 and the low four in byte
      // 2. Cell 5 gets 37, 0x25, stored as 0x20 and 0x50. The other halves, the period's top bits
      // and the effect number, are kept.
      const uint8_t sample = static_cast<uint8_t>(32 + index % 224);
      cell[0] = static_cast<uint8_t>((sample & 0xF0) | (cell[0] & 0x0F));
      cell[2] = static_cast<uint8_t>((sample << 4) | (cell[2] & 0x0F));
    });
  }));
  out.push_back(with(module, "periods 857 to 4,095", [&](Bytes& b) {
    for_each_cell(b, layout, [](uint8_t* cell, size_t index) {
      // Periods have 12 bits, so 4,095 is the highest that fits. Each cell also names a sample
      // from 1 to 31. Cell 0 gets period 857, 0x359, and sample 1: bytes 0x03 and 0x59, then 0x1
      // in the top half of byte 2.
      const uint16_t period = static_cast<uint16_t>(857 + index % (4096 - 857));
      const uint8_t sample = static_cast<uint8_t>(1 + index % 31);
      cell[0] = static_cast<uint8_t>((sample & 0xF0) | (period >> 8));
      cell[1] = static_cast<uint8_t>(period);
      cell[2] = static_cast<uint8_t>((sample << 4) | (cell[2] & 0x0F));
    });
  }));
  out.push_back(with(module, "finetune bytes above 15", [](Bytes& b) {
    for (size_t s = 0; s < sample_records; ++s)
      b[record(s) + player::sample_finetune_field] = static_cast<uint8_t>(16 + s * 8);
  }));
  out.push_back(with(module, "more sample data than the card holds", [&](Bytes& b) {
    // Every sample 65,534 bytes long: about 2 MB, padded with the file's
    // own sample bytes.
    const size_t data_start = layout.patterns_start + layout.pattern_count * layout.pattern_bytes;
    Bytes tail(b.begin() + static_cast<long>(std::min(data_start, b.size())), b.end());
    // The padding below takes its index modulo the tail's size, which must not be 0 when the file
    // has nothing after its patterns.
    if (tail.empty()) tail.push_back(0);
    // The old sample data is dropped so that the new data begins directly after the patterns,
    // where the header places it.
    b.resize(std::min(data_start, b.size()));
    for (size_t s = 0; s < sample_records; ++s) {
      write_be16(b, record(s) + player::sample_length_field, 32767);
      b[record(s) + player::sample_volume_field] = 64;
    }
    for (size_t k = 0; k < sample_records * 65534; ++k) b.push_back(tail[k % tail.size()]);
  }));
  return out;
}

}  // namespace robustness_test
