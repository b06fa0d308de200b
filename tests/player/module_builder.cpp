/*
 * Turns a ModuleSpec into the bytes of a module file, and pattern cells into their packed form.
 * build_module() writes the header, then the patterns, then the sample data, because the format
 * stores no offsets and a reader finds each part from the sizes before it. It takes default
 * contents from the same sample_data() and pattern_count() that tests can call, so expected and
 * written bytes agree.
 */
#include "tests/player/module_builder.h"

#include <algorithm>

#include "player/module_format.h"

namespace player_test {

namespace {

// Words are stored high byte first: 0x1234 becomes 0x12, 0x34.
void put_word(std::vector<uint8_t>& file, size_t offset, uint16_t value) {
  file[offset] = static_cast<uint8_t>(value >> 8);
  file[offset + 1] = static_cast<uint8_t>(value & 0xFF);
}

}  // namespace

uint8_t sample_byte(size_t index, size_t k) {
  // The index term sets samples apart, and the k >> 8 term sets apart stretches of 256 bytes.
  // Sample 0 has 1 at k = 0 and 4 at k = 256.
  return static_cast<uint8_t>((k * 7 + index * 29 + (k >> 8) * 3 + 1) & 0xFF);
}

size_t pattern_count(const ModuleSpec& spec) {
  // Looks at the full list of 128 orders, not just the song length. Widening before the addition
  // lets 255 give 256.
  return size_t{*std::max_element(spec.orders.begin(), spec.orders.end())} + 1;
}

std::vector<uint8_t> sample_data(const ModuleSpec& spec, size_t index) {
  const SampleSpec& sample = spec.samples.at(index);
  // Explicit data is used as it is, even if its size disagrees with length_words.
  if (!sample.data.empty()) {
    return sample.data;
  }
  std::vector<uint8_t> data(size_t{sample.length_words} * 2);
  for (size_t k = 0; k < data.size(); ++k) {
    data[k] = sample_byte(index, k);
  }
  return data;
}

std::vector<uint8_t> build_module(const ModuleSpec& spec) {
  const bool signed_form = !spec.signature.empty();
  const uint16_t records = signed_form ? player::sample_count_max : player::sample_count_15;
  const size_t header = signed_form ? player::header_size : player::header_size_15;
  const size_t song_offset = player::song_length_offset(records);

  std::vector<uint8_t> file(header, 0);
  const char title[] = "test module";
  std::copy(title, title + sizeof title - 1, file.begin());
  // Samples beyond the form's record count are dropped here and again when the data is appended,
  // so records and data stay in step.
  for (size_t i = 0; i < spec.samples.size() && i < records; ++i) {
    const SampleSpec& sample = spec.samples[i];
    const size_t record = player::sample_record_offset + player::sample_record_size * i;
    file[record] = static_cast<uint8_t>('a' + i);
    put_word(file, record + player::sample_length_field, sample.length_words);
    file[record + player::sample_finetune_field] = sample.finetune;
    file[record + player::sample_volume_field] = sample.volume;
    put_word(file, record + player::sample_loop_start_field, sample.loop_start);
    put_word(file, record + player::sample_loop_length_field, sample.loop_length);
  }
  file[song_offset] = spec.song_length;
  file[song_offset + 1] = spec.restart_position;
  std::copy(spec.orders.begin(), spec.orders.end(), file.begin() + song_offset + 2);
  if (signed_form) {
    for (size_t i = 0; i < player::signature_bytes && i < spec.signature.size(); ++i) {
      file[player::signature_offset + i] = static_cast<uint8_t>(spec.signature[i]);
    }
  }

  if (spec.patterns.empty()) {
    file.resize(file.size() + pattern_count(spec) * player::pattern_size(spec.channels), 0);
  } else {
    // Given patterns are not checked against the orders or padded.
    file.insert(file.end(), spec.patterns.begin(), spec.patterns.end());
  }
  for (size_t i = 0; i < spec.samples.size() && i < records; ++i) {
    const std::vector<uint8_t> data = sample_data(spec, i);
    file.insert(file.end(), data.begin(), data.end());
  }
  // The cut comes last, so it can fall anywhere, even inside the header. It never lengthens the
  // file.
  if (spec.truncate_to != 0 && spec.truncate_to < file.size()) {
    file.resize(spec.truncate_to);
  }
  return file;
}

std::array<uint8_t, 4> make_cell(uint8_t sample, uint16_t period, uint8_t effect, uint8_t param) {
  // The sample number is split over bytes 0 and 2. Sample 0x12, period 0x1AC, effect 0xC and
  // parameter 0x20 give 0x11, 0xAC, 0x2C, 0x20.
  return {static_cast<uint8_t>((sample & 0xF0) | ((period >> 8) & 0x0F)),
          static_cast<uint8_t>(period & 0xFF),
          static_cast<uint8_t>(((sample & 0x0F) << 4) | (effect & 0x0F)), param};
}

void set_cell(std::vector<uint8_t>& patterns, uint16_t channels, size_t pattern, size_t row,
              size_t channel, const std::array<uint8_t, 4>& cell) {
  // For four channels, pattern 1, row 2, channel 3 lies at 1024 + 32 + 12 = 1068.
  const size_t offset = pattern * channels * 256 + row * channels * 4 + channel * 4;
  // Grows only to the end of this cell, so the last pattern may stay incomplete.
  if (patterns.size() < offset + 4) {
    patterns.resize(offset + 4, 0);
  }
  std::copy(cell.begin(), cell.end(), patterns.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace player_test
