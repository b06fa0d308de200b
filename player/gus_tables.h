// The tables that turn tracker values into card values: frequency_table
// (filled by gus_init), volume_table and pan_table (fixed).
#pragma once

#include <cstdint>

namespace player {

// Periods 0..908 are looked up directly; 0..107 stay 0 (a voice given 0
// stands still).
inline constexpr uint16_t frequency_table_size = 909;
inline constexpr uint16_t frequency_first_period = 108;
extern uint16_t frequency_table[frequency_table_size];

// Frequency Control value of period p (108..908): the Amiga sample rate
// floor(3,579,364 / p), times 100 / 3,030 rounded half up. Two divisions,
// both with 16-bit quotients, as the card layer does them at start-up.
constexpr uint16_t frequency_of_period(uint16_t period) {
  const uint16_t rate_hz = static_cast<uint16_t>(uint32_t{3'579'364} / period);
  const uint32_t scaled = uint32_t{rate_hz} * 100;
  uint16_t value = static_cast<uint16_t>(scaled / 3'030);
  const uint16_t remainder = static_cast<uint16_t>(scaled % 3'030);
  if (remainder >= 1'515) {
    ++value;
  }
  return value;
}

// Fills entries 108..908; entries below stay 0.
void build_frequency_table();

// Current Volume values for volumes 0..63, rising; entry 0 is silence.
inline constexpr uint16_t volume_table[64] = {
    0x4E20, 0x98D0, 0xA1A0, 0xA6A0, 0xABA0, 0xB010, 0xB280, 0xB4A0,  //
    0xB700, 0xB930, 0xBB50, 0xBD90, 0xBFB0, 0xC0D0, 0xC1E0, 0xC300,  //
    0xC3F0, 0xC500, 0xC610, 0xC6F0, 0xC7E0, 0xC8E0, 0xC9E0, 0xCAF0,  //
    0xCBC0, 0xCCE0, 0xCDC0, 0xCEB0, 0xCFA0, 0xD040, 0xD0C0, 0xD150,  //
    0xD1A0, 0xD230, 0xD2C0, 0xD320, 0xD380, 0xD410, 0xD480, 0xD4E0,  //
    0xD550, 0xD5C0, 0xD630, 0xD6A0, 0xD720, 0xD790, 0xD810, 0xD890,  //
    0xD900, 0xD990, 0xD9D0, 0xDA50, 0xDAD0, 0xDB20, 0xDBB0, 0xDBF0,  //
    0xDC80, 0xDCD0, 0xDD60, 0xDDB0, 0xDE40, 0xDE90, 0xDF30, 0xDF80,
};

// Pan positions (0 left .. 15 right) of voices 0.., one row per channel
// count: row = channel_count / 2 - 2 (4, 6, 8 channels).
inline constexpr uint8_t pan_table[3][16] = {
    {6, 9, 9, 6},
    {6, 6, 9, 9, 9, 6},
    {6, 6, 9, 9, 9, 9, 6, 6},
};

}  // namespace player
