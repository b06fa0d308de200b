// The Gravis UltraSound's GF1 chip with 1 MB of on-board memory, at I/O base
// 0x220: its ports, register file and voice rendering.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/machine/gf1_line_output.h"
#include "platform/machine/gf1_voice.h"
#include "platform/machine/sound_card.h"

namespace machine {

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
  // Power-up state: in reset, line out off (mix control 0x0B), 14 active
  // voices, every voice and ramp stopped at volume 0 and pan 7, memory 0.
  explicit Gf1(const Gf1Options& options = {});

  uint8_t read8(uint16_t offset) override;
  void write8(uint16_t offset, uint8_t value) override;
  uint16_t read16(uint16_t offset) override;
  void write16(uint16_t offset, uint16_t value) override;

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
  uint16_t read_voice_register(const gf1::Gf1Voice& voice, uint8_t number) const;
  uint16_t read_global_register(uint8_t number);
  uint8_t irq_source();
  uint8_t irq_status() const;
  uint32_t dram_address() const;
  // The DAC's frames: the voices mixed and saturated, or silence.
  void render_dac(int16_t* stereo, uint32_t frames);

  Gf1Options options_;
  gf1::LineOutput line_output_;

  std::array<gf1::Gf1Voice, 32> voices_{};
  std::vector<uint8_t> dram_;  // 1 MB, then a copy of byte 0 and padding
  std::array<uint16_t, 16> globals_{};  // registers 0x40..0x4F
  uint32_t active_voices_ = 14;
  uint32_t frame_count_ = 0;  // frames run since power-up; paces the ramps
  uint8_t mix_control_ = 0x0B;
  uint8_t voice_select_ = 0;
  uint8_t register_select_ = 0;
  uint8_t data_low_latch_ = 0;
};

}  // namespace machine
