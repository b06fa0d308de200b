// The seam between the machine and a sound card model plugged into it.
#pragma once

#include <cstdint>

namespace machine {

// Machine time counts ticks of 1/49,392,000 s: five ticks per clock of the
// GF1's 9.8784 MHz master clock, 49,392 ticks per millisecond, so both the
// card's frames and the millisecond grid of the timer fall on whole ticks.
inline constexpr uint64_t ticks_per_second = 49'392'000;
inline constexpr uint64_t ticks_per_ms = 49'392;

class SoundCard {
 public:
  virtual ~SoundCard() = default;

  // Port accesses; `offset` is relative to the card's I/O base (0x220), so
  // 0x000 is mix control and 0x102..0x107 the GF1's register ports. A 16-bit
  // access to 0x104 is the GF1's 16-bit data access (low byte to 0x104, high
  // byte to 0x105, in that order).
  virtual uint8_t read8(uint16_t offset) = 0;
  virtual void write8(uint16_t offset, uint8_t value) = 0;
  virtual uint16_t read16(uint16_t offset) = 0;
  virtual void write16(uint16_t offset, uint16_t value) = 0;

  // Length of one output frame in machine ticks (80 x the active voices for
  // the GF1, so 1,600 ticks, 30,870 Hz, with 20 voices).
  virtual uint32_t frame_ticks() const = 0;

  // Render `frames` output frames, interleaved left and right, advancing the
  // voices and ramps as the card would over that time.
  virtual void render(int16_t* stereo, uint32_t frames) = 0;
};

}  // namespace machine
