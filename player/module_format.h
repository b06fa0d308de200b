// The ProTracker module file as the player reads it: the signatures, where
// the header's fields lie in the 31- and the 15-sample form, the sample
// records and the pattern cells. The loader and the replay read files by
// it, the kit's check and the hosts look at files by it, and the tests write
// theirs by it: nothing else spells out these offsets.
#pragma once

#include <cstdint>

namespace player {

// One recognised signature at file offset 1080 and the kind it sets.
struct ModuleSignature {
  char text[4] = {};
  uint16_t channel_count = 4;
  uint16_t master_volume = 64;
};

// Tried in this order, byte for byte and case-sensitive. Anything else is a
// 15-sample, 4-channel module without a signature.
inline constexpr ModuleSignature module_signatures[5] = {
    {{'M', '.', 'K', '.'}, 4, 64}, {{'F', 'L', 'T', '4'}, 4, 64},
    {{'6', 'C', 'H', 'N'}, 6, 48}, {{'8', 'C', 'H', 'N'}, 8, 32},
    {{'O', 'C', 'T', 'A'}, 8, 32},
};

// The header: a 20-byte title, the sample records, the song length, the
// restart position, the 128-entry order list and, in the 31-sample form, the
// signature. The patterns follow the header.
inline constexpr uint16_t title_bytes = 20;
inline constexpr uint16_t sample_record_offset = 20;
inline constexpr uint16_t sample_record_size = 30;
inline constexpr uint16_t sample_count_max = 31;
inline constexpr uint16_t sample_count_15 = 15;
inline constexpr uint16_t order_count = 128;

// The song length byte, the restart byte and the order list lie just behind
// the last sample record.
constexpr uint16_t song_length_offset(uint16_t samples) {
  return static_cast<uint16_t>(sample_record_offset +
                               sample_record_size * samples);
}
constexpr uint16_t order_offset(uint16_t samples) {
  return static_cast<uint16_t>(song_length_offset(samples) + 2);
}

inline constexpr uint16_t song_length_offset_31 = song_length_offset(31);
inline constexpr uint16_t order_offset_31 = order_offset(31);
inline constexpr uint16_t signature_offset = order_offset_31 + order_count;
inline constexpr uint16_t signature_bytes = 4;
inline constexpr uint16_t header_size = signature_offset + signature_bytes;

inline constexpr uint16_t song_length_offset_15 = song_length_offset(15);
inline constexpr uint16_t order_offset_15 = order_offset(15);
inline constexpr uint16_t header_size_15 = order_offset_15 + order_count;

static_assert(song_length_offset_31 == 950 && order_offset_31 == 952 &&
              signature_offset == 1080 && header_size == 1084);
static_assert(order_offset_15 == 472 && header_size_15 == 600);

// Within a sample record: name, length in words (big-endian), finetune,
// volume, loop start and loop length (words in the 31-sample form, bytes
// in the 15-sample form).
inline constexpr uint16_t sample_name_bytes = 22;
inline constexpr uint16_t sample_length_field = 22;
inline constexpr uint16_t sample_finetune_field = 24;
inline constexpr uint16_t sample_volume_field = 25;
inline constexpr uint16_t sample_loop_start_field = 26;
inline constexpr uint16_t sample_loop_length_field = 28;

// The largest sample the 65,536-byte sample buffer takes with room for the
// repeated last byte; longer ones are cut to it.
inline constexpr uint16_t sample_length_max = 65'534;

// A pattern is 64 rows of one 4-byte cell per channel.
inline constexpr uint16_t rows_per_pattern = 64;
inline constexpr uint16_t bytes_per_cell = 4;

constexpr uint32_t pattern_size(uint16_t channels) {
  return uint32_t{rows_per_pattern} * bytes_per_cell * channels;
}

// The decoded four bytes of a cell: the sample number's high nibble and the
// period's top four bits in byte 0, the period's low byte in byte 1, the
// sample number's low nibble and the effect in byte 2, the parameter in
// byte 3.
struct Cell {
  uint16_t sample = 0;  // 0 = none
  uint16_t period = 0;  // 0 = no note
  uint8_t effect = 0;
  uint8_t param = 0;
};

constexpr Cell decode_cell(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return Cell{static_cast<uint16_t>((b0 & 0xF0) | (b2 >> 4)),
              static_cast<uint16_t>(((b0 & 0x0F) << 8) | b1),
              static_cast<uint8_t>(b2 & 0x0F), b3};
}

// The four bytes of a cell (sample 0-255, period 0-4095, effect 0-15).
struct CellBytes {
  uint8_t bytes[bytes_per_cell] = {};
};

constexpr CellBytes encode_cell(const Cell& cell) {
  return CellBytes{
      {static_cast<uint8_t>((cell.sample & 0xF0) | ((cell.period >> 8) & 0x0F)),
       static_cast<uint8_t>(cell.period & 0xFF),
       static_cast<uint8_t>(((cell.sample & 0x0F) << 4) | (cell.effect & 0x0F)),
       cell.param}};
}

}  // namespace player
