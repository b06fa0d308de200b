// The VGA as the program sees it: the DAC's colour table behind ports
// 0x3C6-0x3C9, and input status register 1 (0x3DA) computed from display time.
//
// Display timing: a 25.175 MHz dot clock and 800 x 449 dots a frame (70.086
// Hz). Lines 0-399 are shown, vertical blanking runs from line 400 to the end
// of the frame, the retrace pulse lies on lines 412 and 413. Every edge falls
// on an exact integer tick: a dot position D starts at tick ceil(D x 49,392 /
// 25,175) of machine time (ticks_per_second / dot_clock_hz, reduced).
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine/machine.h"

namespace machine {

// Input status 1: bit 3 vertical retrace, bit 0 display disabled (here only
// the vertical blanking is modelled, not the horizontal one).
inline constexpr uint8_t status_retrace = 0x08;
inline constexpr uint8_t status_display_disabled = 0x01;

namespace vga_timing {

inline constexpr uint64_t ticks_per_dot_num = 49'392;  // ticks_per_second
inline constexpr uint64_t ticks_per_dot_den = 25'175;  // dot_clock_hz, reduced
inline constexpr uint64_t vblank_start_dot = vblank_start_line * dots_per_line;
inline constexpr uint64_t retrace_start_dot =
    retrace_start_line * dots_per_line;
inline constexpr uint64_t retrace_end_dot =
    retrace_start_dot + retrace_lines * dots_per_line;

// The dot being shown at `tick`, and the first tick of dot `dot`.
uint64_t dot_at(uint64_t tick);
uint64_t tick_of_dot(uint64_t dot);
// Status bits at a dot.
uint8_t status_at(uint64_t dot);
// The next dot after `dot` at which the status changes.
uint64_t next_edge(uint64_t dot);
// Retrace starts at or before `dot` (the number of the latest one, from 1).
uint64_t retraces_up_to(uint64_t dot);
// The dot at which retrace `frame` (from 1) starts.
uint64_t retrace_start(uint64_t frame);

}  // namespace vga_timing

class Dac {
 public:
  void write_port(uint16_t port, uint8_t value);
  uint8_t read_port(uint16_t port);
  // Back to the state a mode set leaves: the BIOS's 16 colours and 16 greys
  // in entries 0-31, the rest black; indices at 0.
  void load_default_palette();
  const std::array<uint8_t, 768>& rgb() const { return rgb_; }

 private:
  std::array<uint8_t, 768> rgb_{};
  uint8_t write_index_ = 0;
  uint8_t write_component_ = 0;
  uint8_t read_index_ = 0;
  uint8_t read_component_ = 0;
  bool reading_ = false;  // the last index written was the read index
  uint8_t pel_mask_ = 0xFF;
};

}  // namespace machine
