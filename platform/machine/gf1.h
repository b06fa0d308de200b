// The Gravis UltraSound's GF1 chip with 1 MB of on-board memory, at I/O base
// 0x220: its ports, register file and voice rendering.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/machine/gf1_line_output.h"
#include "platform/machine/gf1_voice.h"
#include "platform/machine/sound_card.h"
#include "platform/machine/zeroed_memory.h"

namespace machine {

// The card's first port; the GF1's own registers lie 0x100 above it.
inline constexpr uint16_t gf1_base_port = 0x220;

// Port offsets from the card's base.
enum class Gf1Port : uint16_t {
  mix_control = 0x000,  // write only
  irq_status = 0x006,
  voice_select = 0x102,
  register_select = 0x103,
  data_low = 0x104,
  data_high = 0x105,
  dram_data = 0x107,
};

// How a card model is built. The defaults are the card as the hosts play it;
// the others serve tests and comparisons.
struct Gf1Options {
  gf1::MixingPath mixing = gf1::MixingPath::best;
  // The line output's coupling capacitor (gf1_line_output.h). Off, the
  // output is the DAC's stream itself, DC and all, as the chip computes it.
  bool coupled_output = true;
};

class Gf1 final : public SoundCard {
 public:
  // DRAM I/O address low (0x43, 16 bits) and high (0x44, bits 3..0).
  static constexpr uint8_t dram_address_low_register = 0x43;
  static constexpr uint8_t dram_address_high_register = 0x44;

  // Power-up state: in reset, line out off (mix control 0x0B), 14 active
  // voices, every voice and ramp stopped at volume 0 and pan 7, memory 0.
  explicit Gf1(const Gf1Options& options = {});

  uint8_t read8(uint16_t offset) override;
  void write8(uint16_t offset, uint8_t value) override {
    port_write8(offset, value);
  }
  uint16_t read16(uint16_t offset) override;
  void write16(uint16_t offset, uint16_t value) override {
    port_write16(offset, value);
  }

  // The port writes themselves, for a machine that knows its card is a Gf1:
  // inline, so that the busiest ports (register select, the DRAM port of a
  // sample upload) cost a store.
  void port_write8(uint16_t offset, uint8_t value) {
    switch (static_cast<Gf1Port>(offset)) {
      case Gf1Port::register_select:
        register_select_ = value;
        break;
      case Gf1Port::data_high:
        if (register_select_ == dram_address_high_register) {
          set_dram_address_high(value);  // an upload's every byte
        } else {
          write_register(static_cast<uint16_t>(value << 8 | data_low_latch_));
        }
        break;
      case Gf1Port::dram_data:
        dram_[dram_address_] = value;
        if (dram_address_ == 0)
          dram_[gf1::dram_size] = value;  // the voices' wrap copy
        break;
      case Gf1Port::voice_select:
        voice_select_ = value & 0x1F;
        break;
      case Gf1Port::data_low:
        data_low_latch_ =
            value;  // only latched; data high or a 16-bit write executes
        break;
      case Gf1Port::mix_control:
        mix_control_ = value;
        break;
      default:
        break;  // MIDI, timers, IRQ/DMA latches: not modelled, writes go
                // nowhere
    }
  }
  void port_write16(uint16_t offset, uint16_t value) {
    if (static_cast<Gf1Port>(offset) == Gf1Port::data_low) {
      data_low_latch_ = static_cast<uint8_t>(value);
      if (register_select_ == dram_address_low_register) {
        set_dram_address_low(value);  // an upload's every byte
      } else {
        write_register(value);
      }
      return;
    }
    port_write8(offset, static_cast<uint8_t>(value));
    port_write8(static_cast<uint16_t>(offset + 1),
                static_cast<uint8_t>(value >> 8));
  }

  // 16 clocks of 9.8784 MHz per active voice: 617,400 / N frames a second.
  uint32_t frame_ticks() const override { return 80u * active_voices_; }

  // The line output: the DAC's frames through the output coupling.
  void render(int16_t* stereo, uint32_t frames) override;

  uint32_t active_voices() const { return active_voices_; }
  // False while mix control bit 1 mutes the line output (the power-up state).
  bool line_out_on() const { return (mix_control_ & 0x02) == 0; }

 private:
  // Executes a data write to the selected register: `value` is {byte at
  // data high, byte latched at data low}; 8-bit registers take the high byte.
  void write_register(uint16_t value);
  void write_voice_register(gf1::Gf1Voice& voice, uint8_t number,
                            uint16_t value);
  void write_global_register(uint8_t number, uint16_t value);
  // The selected register as read through the data ports (an 8-bit register
  // gives its byte on both). Reads of IRQ sources acknowledge them.
  uint16_t read_register();
  uint16_t read_voice_register(const gf1::Gf1Voice& voice,
                               uint8_t number) const;
  uint16_t read_global_register(uint8_t number);
  uint8_t irq_source();
  uint8_t irq_status() const;
  void set_dram_address_low(uint16_t value) {
    globals_[dram_address_low_register & 0x0F] = value;
    dram_address_ = (dram_address_ & 0xF0000) | value;
  }
  void set_dram_address_high(uint8_t value) {
    globals_[dram_address_high_register & 0x0F] = value & 0x0F;
    dram_address_ =
        (dram_address_ & 0xFFFF) | (static_cast<uint32_t>(value & 0x0F) << 16);
  }
  // The DAC's frames: the voices mixed and saturated, or silence.
  void render_dac(int16_t* stereo, uint32_t frames);

  Gf1Options options_;
  gf1::LineOutput line_output_;
  std::array<gf1::Gf1Voice, 32> voices_{};
  ZeroedBytes dram_;  // 1 MB, then a copy of byte 0 and padding
  std::array<uint16_t, 16> globals_{};  // registers 0x40..0x4F
  uint32_t dram_address_ = 0;  // registers 0x43 and 0x44 as one 20-bit address
  uint32_t active_voices_ = 14;
  uint32_t frame_count_ = 0;  // frames run since power-up; paces the ramps
  uint8_t mix_control_ = 0x0B;
  uint8_t voice_select_ = 0;
  uint8_t register_select_ = 0;
  uint8_t data_low_latch_ = 0;
};

}  // namespace machine
