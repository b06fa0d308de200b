// The timer and tick scheduler: reprograms the PIT to about 1,000
// interrupts a second, turns them into player ticks through a 32-bit
// accumulator and spreads a tick's work over three interrupts.
#pragma once

#include <cstdint>

namespace player {

inline constexpr uint8_t timer_vector = 8;
inline constexpr uint16_t pic_command_port = 0x20;
inline constexpr uint8_t pic_end_of_interrupt = 0x20;
inline constexpr uint16_t pit_mode_port = 0x43;
inline constexpr uint16_t pit_counter0_port = 0x40;
inline constexpr uint8_t pit_mode_square_wave =
    0x36;  // counter 0, lo/hi, mode 3
inline constexpr uint16_t pit_player_divisor = 1193;  // about 1000.15 Hz
inline constexpr uint16_t interrupts_per_second = 1000;
inline constexpr uint16_t default_tick_rate = 50;
inline constexpr uint16_t phase_after_start = 20;
inline constexpr uint16_t fade_phase = 4;
inline constexpr uint16_t update_phase = 5;
inline constexpr uint16_t chain_interval = 55;  // interrupts per BIOS call
inline constexpr uint8_t mix_output_on = 0x01;
inline constexpr uint8_t mix_output_off = 0x03;

// tick_increment for `rate` ticks a second: floor(rate * 2^32 / 1000),
// built from two 32-by-16-bit divisions. Meant for rates below 1000 (12 to
// 102 are in use).
constexpr uint32_t tick_increment_for(uint16_t rate) {
  const uint32_t upper = uint32_t{rate} << 16;
  const uint32_t high = upper / interrupts_per_second;
  const uint32_t remainder = upper % interrupts_per_second;
  const uint32_t low = (remainder << 16) / interrupts_per_second;
  return (high << 16) | low;
}

}  // namespace player
