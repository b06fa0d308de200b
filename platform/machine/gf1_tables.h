// Fixed laws of the GF1's voice datapath: the pan offsets and the
// pseudo-float volume.
#pragma once

#include <array>
#include <cstdint>

namespace machine::gf1 {

// Pan works on the logarithmic volume: each side subtracts an offset from
// the 12-bit volume before the volume is turned into a gain. The left side
// uses offset[p], the right side offset[15 - p]; index 15 mutes the side, as
// does a volume that the offset takes below zero. The steps are the chip's,
// irregular as they are (144 after 128); the result is close to a linear
// amplitude law with no exact centre.
inline constexpr std::array<int32_t, 15> pan_offset = {
    0, 32, 64, 96, 128, 144, 192, 224, 256, 336, 400, 480, 608, 736, 1024};

// A side's gain as the chip applies it: contribution =
// (interpolated * multiplier) >> shift, an arithmetic shift (floor).
// A muted side has multiplier 0.
struct SideGain {
  int32_t multiplier = 0;
  int32_t shift = 0;
};

// The 12-bit volume is exponent e (bits 11..8) and mantissa m (bits 7..0);
// the gain is (256 + m) / 512 * 2^(e - 15), so 256 volume units are one
// doubling, linear within each octave. `volume` is the 12-bit volume and
// `offset_index` the pan offset index of the side (0..15).
constexpr SideGain side_gain(int32_t volume, uint32_t offset_index) {
  if (offset_index >= pan_offset.size()) return {};
  const int32_t side_volume = volume - pan_offset[offset_index];
  if (side_volume < 0) return {};
  return {256 + (side_volume & 0xFF), 24 - (side_volume >> 8)};
}

// Left and right gains of a voice at `volume` (12 bits) and `pan` (0..15).
struct PanGains {
  SideGain left;
  SideGain right;
};

constexpr PanGains pan_gains(int32_t volume, uint32_t pan) {
  return {side_gain(volume, pan & 0x0F), side_gain(volume, 15 - (pan & 0x0F))};
}

}  // namespace machine::gf1
