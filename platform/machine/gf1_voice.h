// One GF1 voice: its register state and how it plays through a block of
// output frames (sample fetch with interpolation, volume and pan, the moves
// of the play position and of the volume ramp).
#pragma once

#include <cstdint>

namespace machine::gf1 {

// Bits of Voice Control (0x00) and of Volume Ramp Control (0x0D), which share
// one layout. Bit 2 is the 16-bit data flag in voice control and the wave's
// rollover flag in ramp control.
namespace control_bit {
inline constexpr uint8_t stopped = 0x01;  // set by the chip at a one-shot end
inline constexpr uint8_t stop = 0x02;
inline constexpr uint8_t data_16bit = 0x04;
inline constexpr uint8_t rollover = 0x04;
inline constexpr uint8_t loop = 0x08;
inline constexpr uint8_t bidirectional = 0x10;
inline constexpr uint8_t irq_enable = 0x20;
inline constexpr uint8_t backward = 0x40;  // towards start (ramp: downwards)
inline constexpr uint8_t irq_pending = 0x80;
}  // namespace control_bit

// Play positions and loop points are 29-bit fixed point: a 20-bit byte
// address above 9 fraction bits, the register pair (high << 16) | low.
inline constexpr uint32_t position_mask = (1u << 29) - 1;
inline constexpr uint32_t dram_size = 1u << 20;
inline constexpr uint32_t dram_mask = dram_size - 1;
inline constexpr uint16_t volume_mask = 0x0FFF;
// Bytes after the last address in the voices' copy of DRAM: the first is a
// copy of byte 0, the rest are there for 16-byte loads near the top.
inline constexpr uint32_t dram_padding = 16;

// Which of the renderer's paths mix a voice's runs of frames. Every path
// computes the same integers; the scalar one is the definition, and the one
// a host without SIMD (WebAssembly) runs.
enum class MixingPath : uint8_t {
  scalar,  // plain integer code
  sse2,    // SSE2 lanes, without the SSSE3 byte shuffle
  best,    // all the host processor offers (SSSE3 looked for at run time)
};

struct Gf1Voice {
  uint8_t wave_control = control_bit::stopped;
  uint16_t frequency_control =
      0;                  // step per frame in 1/1024 bytes; bit 0 unused
  uint32_t start = 0;     // loop start, 29-bit position
  uint32_t end = 0;       // end address, 29-bit position
  uint32_t position = 0;  // current location, 29-bit position
  uint8_t ramp_control = control_bit::stopped;
  uint8_t ramp_rate = 0;   // bits 7..6 update rate, bits 5..0 increment
  uint8_t ramp_start = 0;  // lower ramp limit, volume bits 11..4
  uint8_t ramp_end = 0;    // upper ramp limit, volume bits 11..4
  uint16_t volume = 0;     // 12-bit logarithmic volume
  uint8_t pan = 7;         // 0 = left .. 15 = right
};

constexpr bool wave_running(const Gf1Voice& voice) {
  return (voice.wave_control & (control_bit::stopped | control_bit::stop)) == 0;
}

constexpr bool ramp_running(const Gf1Voice& voice) {
  return (voice.ramp_control & (control_bit::stopped | control_bit::stop)) == 0;
}

// `dram` holds dram_size bytes and then dram_padding more, the first a copy
// of byte 0, so the byte after the last address is read without a wrap test.
//
// The voice's frames [first_frame, first_frame + frames) of the card's frame
// count: adds its output to `mix` (interleaved left/right) and advances its
// position and volume ramp frame by frame. A voice whose wave and ramp are
// both stopped at the start of the block adds a constant level for the whole
// block; that goes into `level` (left, right) instead of `mix`.
void render_voice(Gf1Voice& voice, uint32_t number, const uint8_t* dram,
                  uint32_t first_frame, uint32_t frames, int32_t* mix,
                  int32_t* level, MixingPath path);

}  // namespace machine::gf1
