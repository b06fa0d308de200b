/*
 * Converts machine time to display dots, derives the retrace and blanking status from a dot's
 * place in its frame, and keeps the DAC's colour table. The timing functions hold no state: a tick
 * becomes a dot, and the dot gives the status, the next change or a retrace number. Dac is
 * separate and stateful, since its data port steps through colour components after an index write.
 */
#include "platform/machine/vga.h"

namespace machine {

namespace vga_timing {

// Rounds down; the 128-bit product keeps large ticks from overflowing before the division.
uint64_t dot_at(uint64_t tick) {
  return static_cast<uint64_t>(static_cast<unsigned __int128>(tick) *
                               ticks_per_dot_den / ticks_per_dot_num);
}

// Rounds up so that dot_at maps the result back to the same dot: dot 1 starts at 1.96, so tick 2,
// while tick 1 still belongs to dot 0.
uint64_t tick_of_dot(uint64_t dot) {
  const unsigned __int128 scaled =
      static_cast<unsigned __int128>(dot) * ticks_per_dot_num;
  return static_cast<uint64_t>((scaled + ticks_per_dot_den - 1) /
                               ticks_per_dot_den);
}

uint8_t status_at(uint64_t dot) {
  const uint64_t position = dot % dots_per_frame;
  uint8_t status = 0;
  if (position >= vblank_start_dot) status |= status_display_disabled;
  // Retrace lies inside blanking, so both bits are set here and the status is 0x09.
  if (position >= retrace_start_dot && position < retrace_end_dot) {
    status |= status_retrace;
  }
  return status;
}

uint64_t next_edge(uint64_t dot) {
  const uint64_t frame_start = dot - dot % dots_per_frame;
  const uint64_t position = dot - frame_start;
  // The edges must stay in ascending order. The comparison is strict, so a dot exactly on an edge
  // gets the following one: 320,000 gives 329,600.
  for (uint64_t edge : {vblank_start_dot, retrace_start_dot, retrace_end_dot}) {
    if (position < edge) return frame_start + edge;
  }
  return frame_start + dots_per_frame;
}

uint64_t retraces_up_to(uint64_t dot) {
  // Without this guard the unsigned subtraction would wrap before the first retrace.
  if (dot < retrace_start_dot) return 0;
  return (dot - retrace_start_dot) / dots_per_frame + 1;
}

// Inverse of retraces_up_to for frame numbers from 1; frame 0 would wrap.
uint64_t retrace_start(uint64_t frame) {
  return (frame - 1) * dots_per_frame + retrace_start_dot;
}

}  // namespace vga_timing

namespace {

// The 16 colours of the BIOS palette and its grey ramp, 6-bit RGB.
constexpr uint8_t default_colours[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00},
    {0x00, 0x2A, 0x2A}, {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A},
    {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A}, {0x15, 0x15, 0x15},
    {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
    {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15},
    {0x3F, 0x3F, 0x3F}};
constexpr uint8_t default_greys[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11,
                                       0x14, 0x18, 0x1C, 0x20, 0x24, 0x28,
                                       0x2D, 0x32, 0x38, 0x3F};

}  // namespace

void Dac::load_default_palette() {
  rgb_.fill(0);
  for (int i = 0; i < 16; ++i) {
    for (int c = 0; c < 3; ++c) {
      rgb_[i * 3 + c] = default_colours[i][c];
      rgb_[(16 + i) * 3 + c] = default_greys[i];
    }
  }
  write_index_ = write_component_ = 0;
  read_index_ = read_component_ = 0;
  reading_ = false;
  pel_mask_ = 0xFF;
}

void Dac::write_port(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C6:
      pel_mask_ = value;
      break;
    case 0x3C7:
      read_index_ = value;
      read_component_ = 0;
      reading_ = true;
      break;
    case 0x3C8:
      write_index_ = value;
      write_component_ = 0;
      reading_ = false;
      break;
    case 0x3C9:
      rgb_[write_index_ * 3 + write_component_] = value & 0x3F;
      // Red, green and blue arrive as three writes, after which the index moves on, so a whole
      // palette can be sent after one index write.
      if (++write_component_ == 3) {
        write_component_ = 0;
        ++write_index_;  // wraps from 255 to 0
      }
      break;
    default:
      break;
  }
}

uint8_t Dac::read_port(uint16_t port) {
  switch (port) {
    case 0x3C6:
      return pel_mask_;
    case 0x3C7:
      return reading_ ? 0x03 : 0x00;
    case 0x3C8:
      return write_index_;
    case 0x3C9: {
      // Reads advance their own index and component, leaving a write sequence in progress
      // untouched.
      const uint8_t value = rgb_[read_index_ * 3 + read_component_];
      if (++read_component_ == 3) {
        read_component_ = 0;
        ++read_index_;
      }
      return value;
    }
    default:
      return 0xFF;
  }
}

}  // namespace machine
