// The card layer: the GF1's port map and register protocol, and the few
// operations the player builds on it. Every access of the player to the
// Gravis UltraSound goes through the primitives here.
#pragma once

#include <cstdint>

#include "platform/ports.h"

namespace player {

// I/O base of the card; every Gf1Port is an offset from it. The card is
// never looked for: without one there, writes go nowhere.
inline constexpr uint16_t gus_base_port = 0x220;
// Voices the card is set to run (register 0x0E gets 0xC0 + 19).
inline constexpr uint16_t active_voice_count = 20;
// Voices the chip has; gus_init stops all of them.
inline constexpr uint16_t gf1_voice_count = 32;
// Bytes of card memory (20-bit addresses).
inline constexpr uint32_t card_memory_bytes = 0x100000;

enum class Gf1Port : uint16_t {
  mix_control = 0x000,  // line in/out switches; read by gus_delay
  irq_status = 0x006,
  voice_select = 0x102,     // voice 0..31 the per-voice registers address
  register_select = 0x103,  // register the next data access reaches
  data_low = 0x104,         // 16-bit data (low byte here, high at +1)
  data_high = 0x105,        // 8-bit data
  dram_data = 0x107,        // one byte of card memory at 0x43/0x44
};

enum class Gf1Register : uint8_t {
  voice_control = 0x00,
  frequency_control = 0x01,
  start_high = 0x02,
  start_low = 0x03,
  end_high = 0x04,
  end_low = 0x05,
  ramp_rate = 0x06,
  ramp_start = 0x07,
  ramp_end = 0x08,
  current_volume = 0x09,
  current_high = 0x0A,
  current_low = 0x0B,
  pan_position = 0x0C,
  ramp_control = 0x0D,
  active_voices = 0x0E,
  // A per-voice register is read under its number + 0x80.
  current_high_read = 0x8A,
  current_low_read = 0x8B,
  dma_control = 0x41,
  dram_address_low = 0x43,
  dram_address_high = 0x44,
  timer_control = 0x45,
  sampling_control = 0x49,
  reset = 0x4C,
  irq_source = 0x8F,  // read only
};

// Port primitives. They are inline: the sample upload runs five of them a
// byte, and the voice output dozens an interrupt.
inline void gus_out8(Gf1Port port, uint8_t value) {
  platform::port_out8(
      static_cast<uint16_t>(gus_base_port + static_cast<uint16_t>(port)),
      value);
}
// Only used with data_low: low byte to data_low, then high byte to data_high.
inline void gus_out16(Gf1Port port, uint16_t value) {
  platform::port_out16(
      static_cast<uint16_t>(gus_base_port + static_cast<uint16_t>(port)),
      value);
}
inline uint8_t gus_in8(Gf1Port port) {
  return platform::port_in8(
      static_cast<uint16_t>(gus_base_port + static_cast<uint16_t>(port)));
}
inline uint16_t gus_in16(Gf1Port port) {
  return platform::port_in16(
      static_cast<uint16_t>(gus_base_port + static_cast<uint16_t>(port)));
}

// The pause the card needs after some writes: six discarded reads of the
// mix control port.
inline void gus_delay() {
  for (int i = 0; i < 6; ++i) {
    static_cast<void>(gus_in8(Gf1Port::mix_control));
  }
}

inline void gus_select_voice(uint8_t voice) {
  gus_out8(Gf1Port::voice_select, voice);
}

inline void gus_write8(Gf1Register r, uint8_t value) {
  gus_out8(Gf1Port::register_select, static_cast<uint8_t>(r));
  gus_out8(Gf1Port::data_high, value);
}

// To an 8-bit register this delivers the value's high byte.
inline void gus_write16(Gf1Register r, uint16_t value) {
  gus_out8(Gf1Port::register_select, static_cast<uint8_t>(r));
  gus_out16(Gf1Port::data_low, value);
}

inline uint8_t gus_read8(Gf1Register r) {
  gus_out8(Gf1Port::register_select, static_cast<uint8_t>(r));
  return gus_in8(Gf1Port::data_high);
}

inline uint16_t gus_read16(Gf1Register r) {
  gus_out8(Gf1Port::register_select, static_cast<uint8_t>(r));
  return gus_in16(Gf1Port::data_low);
}

// One byte of card memory at a 20-bit address: five port writes.
inline void gus_poke(uint32_t address, uint8_t value) {
  gus_write16(Gf1Register::dram_address_low,
              static_cast<uint16_t>(address & 0xFFFF));
  gus_write8(Gf1Register::dram_address_high,
             static_cast<uint8_t>(address >> 16));
  gus_out8(Gf1Port::dram_data, value);
}

// The two values of a voice address register pair (start, end, current).
struct SplitAddress {
  uint16_t high = 0;  // address bits 19..7 in bits 12..0
  uint16_t low = 0;   // address bits 6..0 in bits 15..9; fraction 0
};

constexpr SplitAddress split_address(uint32_t address) {
  return SplitAddress{static_cast<uint16_t>(address >> 7),
                      static_cast<uint16_t>((address & 0x7F) << 9)};
}

// Stops voices `count` - 1 down to 0 and their volume ramps.
void stop_voices(uint16_t count);

// Builds frequency_table, resets the card and sets it up: 20 voices, all
// voices stopped, voices 0..19 at ramp rate 0x3F and the silent volume.
void gus_init();

}  // namespace player
