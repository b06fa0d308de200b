// The card's line output: the DAC's stream as it leaves the card through
// the capacitor that couples the output amplifier to the line out jack.
#pragma once

#include <cstdint>

#include "platform/machine/gf1_voice.h"

namespace machine::gf1 {

// The coupling is a first-order high-pass. Its corner is a few hertz, as an
// electrolytic coupling capacitor into a line input's load gives: 4 Hz takes
// under 0.2 dB off the lowest notes a module plays (about 20 Hz and up) and
// lets a held level (a one-shot sample stopped on its last byte, which the
// chip keeps sounding) fade below half a step within half a second.
inline constexpr uint32_t line_corner_hz = 4;

// The capacitor's charge moves in steps of this many frames.
inline constexpr uint32_t line_group_frames = 16;

// The filter's coefficient at N active voices (617,400 / N frames a second):
// alpha = 2 pi fc / fs in units of 2^-32, with 2 pi as 710 / 113; integers
// only, so every host and compiler gets the same value.
constexpr int64_t line_coefficient(uint32_t active_voices) {
  constexpr uint64_t denominator = 113ull * 617'400;
  const uint64_t numerator = (710ull * line_corner_hz * active_voices) << 32;
  return static_cast<int64_t>((numerator + denominator / 2) / denominator);
}

// The charge C follows each side's level as a first-order low-pass of the
// input, and the output is the input less the charge (rounded), saturated to
// 16 bits: a first-order high-pass, no gain at DC. The charge is computed
// once a group of 16 frames, from the group's sum s, as
//   C' = C + alpha (65,536 s - 16 C),
// which is 16 frames of C += alpha (in - C); between two such values it is
// drawn as a straight line, one group behind the input (0.5 ms at 30,870 Hz,
// nothing against a corner of 4 Hz). Charges are in 1/65,536 of a sample
// step. The groups lie on the card's frame count, so the output is the same
// however the stream is cut into blocks.
class LineOutput {
 public:
  // Passes `frames` interleaved stereo frames through the coupling, in place.
  void couple(int16_t* stereo, uint32_t frames, uint32_t active_voices,
              MixingPath path);

 private:
  // One frame of the group, as the definition has it.
  void couple_frame(int16_t* frame);
  // Whole groups in SSE2 lanes, from a group's first frame: the same
  // integers. Returns the frames done.
  uint32_t couple_groups_sse2(int16_t* stereo, uint32_t frames, int64_t alpha);
  // The end of a group: the next charge, and the line towards it.
  void end_group(int64_t alpha);

  int32_t from_[2] = {0, 0};   // the charge at the line's start
  int32_t to_[2] = {0, 0};     // the charge at its end
  int32_t slope_[2] = {0, 0};  // (to - from) / 16, floored: the line's step
  int32_t sum_[2] = {0, 0};    // the inputs of the group so far
  uint32_t in_group_ = 0;      // frames of the group done
};

}  // namespace machine::gf1
