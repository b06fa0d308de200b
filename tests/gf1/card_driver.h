// Drives the card model through its ports the way the player's card layer
// does: select a voice, select a register, then data through data low (16
// bits) or data high (8 bits).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine/gf1.h"

namespace gf1_test {

namespace reg {
inline constexpr uint8_t voice_control = 0x00;
inline constexpr uint8_t frequency_control = 0x01;
inline constexpr uint8_t start_high = 0x02;
inline constexpr uint8_t end_high = 0x04;
inline constexpr uint8_t ramp_rate = 0x06;
inline constexpr uint8_t ramp_start = 0x07;
inline constexpr uint8_t ramp_end = 0x08;
inline constexpr uint8_t current_volume = 0x09;
inline constexpr uint8_t current_high = 0x0A;
inline constexpr uint8_t pan_position = 0x0C;
inline constexpr uint8_t ramp_control = 0x0D;
inline constexpr uint8_t active_voices = 0x0E;
inline constexpr uint8_t read = 0x80;
inline constexpr uint8_t irq_source = 0x8F;
inline constexpr uint8_t dma_control = 0x41;
inline constexpr uint8_t dram_address_low = 0x43;
inline constexpr uint8_t dram_address_high = 0x44;
inline constexpr uint8_t timer_control = 0x45;
inline constexpr uint8_t sampling_control = 0x49;
inline constexpr uint8_t reset = 0x4C;
}  // namespace reg

inline constexpr uint16_t mix_control = 0x000;
inline constexpr uint16_t irq_status = 0x006;
inline constexpr uint16_t voice_select = 0x102;
inline constexpr uint16_t register_select = 0x103;
inline constexpr uint16_t data_low = 0x104;
inline constexpr uint16_t data_high = 0x105;
inline constexpr uint16_t dram_data = 0x107;

// Positions in 1/512 bytes, as the voice address registers hold them.
constexpr uint32_t at(uint32_t address, uint32_t fraction = 0) { return address << 9 | fraction; }

// The chip's own output unless a test asks for the line output: the DAC's
// stream, without the coupling's high-pass.
inline constexpr machine::Gf1Options dac_output{.coupled_output = false};

class CardDriver {
 public:
  explicit CardDriver(const machine::Gf1Options& options = dac_output) : card(options) {}

  machine::Gf1 card;

  void select_voice(uint8_t voice) { card.write8(voice_select, voice); }
  void write8(uint8_t r, uint8_t value) {
    card.write8(register_select, r);
    card.write8(data_high, value);
  }
  void write16(uint8_t r, uint16_t value) {
    card.write8(register_select, r);
    card.write16(data_low, value);
  }
  uint8_t read8(uint8_t r) {
    card.write8(register_select, r);
    return card.read8(data_high);
  }
  uint16_t read16(uint8_t r) {
    card.write8(register_select, r);
    return card.read16(data_low);
  }
  void delay() {
    for (int i = 0; i < 6; ++i) card.read8(mix_control);
  }

  void poke(uint32_t address, uint8_t value) {
    write16(reg::dram_address_low, static_cast<uint16_t>(address & 0xFFFF));
    write8(reg::dram_address_high, static_cast<uint8_t>(address >> 16));
    card.write8(dram_data, value);
  }
  uint8_t peek(uint32_t address) {
    write16(reg::dram_address_low, static_cast<uint16_t>(address & 0xFFFF));
    write8(reg::dram_address_high, static_cast<uint8_t>(address >> 16));
    return card.read8(dram_data);
  }
  void upload(uint32_t address, const std::vector<int8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      poke(static_cast<uint32_t>(address + i), static_cast<uint8_t>(bytes[i]));
    }
  }

  // The player's start-up sequence: reset, 20 voices, every voice and ramp
  // stopped, voices 0..19 at ramp rate 0x3F and the silent volume 0x4E20.
  void init() {
    write8(reg::reset, 0x00);
    delay();
    write8(reg::reset, 0x01);
    delay();
    write8(reg::dma_control, 0x00);
    write8(reg::timer_control, 0x00);
    write8(reg::sampling_control, 0x00);
    write8(reg::active_voices, 0xD3);
    card.read8(irq_status);
    clear_requests();
    for (int v = 31; v >= 0; --v) {
      select_voice(static_cast<uint8_t>(v));
      write8(reg::voice_control, 0x03);
      write8(reg::ramp_control, 0x03);
    }
    clear_requests();
    write8(reg::reset, 0x07);
    for (uint8_t v = 0; v < 20; ++v) {
      select_voice(v);
      write8(reg::ramp_rate, 0x3F);
      write16(reg::current_volume, 0x4E20);
    }
  }
  // init, then the line output on as the player's start does.
  void init_and_open() {
    init();
    card.write8(mix_control, 0x01);
  }

  // A 29-bit position into a register pair (high register, then low).
  void set_position(uint8_t high_register, uint32_t position) {
    write16(high_register, static_cast<uint16_t>(position >> 16));
    write16(static_cast<uint8_t>(high_register + 1), static_cast<uint16_t>(position & 0xFFFF));
  }
  uint32_t position(uint8_t high_register = reg::current_high) {
    const uint16_t high = read16(static_cast<uint8_t>(reg::read | high_register));
    const uint16_t low = read16(static_cast<uint8_t>(reg::read | (high_register + 1)));
    return static_cast<uint32_t>(high & 0x1FFF) << 16 | low;
  }
  uint16_t volume() { return read16(reg::read | reg::current_volume); }

  // Programs the selected voice's addresses, step and volume, then starts
  // it with `control` (the ramp stays stopped).
  void play(uint32_t start, uint32_t end, uint32_t position, uint16_t fc, uint8_t control,
            uint16_t volume = 0xFFF0, uint8_t pan = 0) {
    write8(reg::voice_control, 0x03);
    set_position(reg::start_high, start);
    set_position(reg::end_high, end);
    set_position(reg::current_high, position);
    write16(reg::frequency_control, fc);
    write16(reg::current_volume, volume);
    write8(reg::pan_position, pan);
    write8(reg::voice_control, control);
  }

  std::vector<int16_t> render(uint32_t frames) {
    std::vector<int16_t> out(2 * static_cast<size_t>(frames));
    card.render(out.data(), frames);
    return out;
  }

 private:
  void clear_requests() {
    read8(reg::dma_control);
    read8(reg::sampling_control);
    read8(reg::irq_source);
  }
};

}  // namespace gf1_test
