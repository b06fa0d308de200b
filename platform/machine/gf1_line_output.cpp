#include "platform/machine/gf1_line_output.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace machine::gf1 {
namespace {

constexpr int32_t saturate16(int32_t value) {
  return value > 32767 ? 32767 : value < -32768 ? -32768 : value;
}

// The charge after a group whose inputs summed to `sum`, from `charge`.
inline int32_t next_charge(int32_t charge, int32_t sum, int64_t alpha) {
  const int64_t drive =
      (int64_t{sum} << 16) - int64_t{line_group_frames} * charge;
  return charge + static_cast<int32_t>((drive * alpha) >> 32);
}

// The line's step, (to - from) / 16 floored.
inline int32_t line_slope(int32_t from, int32_t to) { return (to - from) >> 4; }
static_assert(line_group_frames == 16);

}  // namespace

// The charges stay between the smallest and the largest input times 65,536
// (each is a weighted mean of inputs, the weights under 1), so they fit 32
// bits and round to 16; the output (input less charge) needs the saturation
// only after a swing of more than full scale.
void LineOutput::couple_frame(int16_t* frame) {
  for (int side = 0; side < 2; ++side) {
    const int32_t charge =
        from_[side] + static_cast<int32_t>(in_group_) * slope_[side];
    const int32_t in = frame[side];
    sum_[side] += in;
    frame[side] =
        static_cast<int16_t>(saturate16(in - ((charge + 0x8000) >> 16)));
  }
  ++in_group_;
}

void LineOutput::end_group(int64_t alpha) {
  for (int side = 0; side < 2; ++side) {
    const int32_t next = next_charge(to_[side], sum_[side], alpha);
    from_[side] = to_[side];
    to_[side] = next;
    slope_[side] = line_slope(from_[side], next);
    sum_[side] = 0;
  }
  in_group_ = 0;
}

#if defined(__SSE2__)
// Four frames a vector, left and right lanes interleaved as the stream is:
// the charges of frames 0, 1 in one 32-bit vector and of frames 2, 3 in
// another, kept with the rounding's 0x8000 added, shifted, packed to 16 bits
// and taken off with the saturating subtract; the group's sums from one
// multiply-add a side (left and right words picked by 1 and 0). The
// charges' arithmetic between groups is the scalar code's.
uint32_t LineOutput::couple_groups_sse2(int16_t* stereo, uint32_t frames,
                                        int64_t alpha) {
  const __m128i half = _mm_set1_epi32(0x8000);
  const __m128i pick_left = _mm_set1_epi32(1);
  const __m128i pick_right = _mm_set1_epi32(1 << 16);
  int32_t to_left = to_[0];
  int32_t to_right = to_[1];
  __m128i from = _mm_set_epi32(from_[1], from_[0], from_[1], from_[0]);
  __m128i slope = _mm_set_epi32(slope_[1], slope_[0], slope_[1], slope_[0]);
  uint32_t done = 0;
  for (; done + line_group_frames <= frames; done += line_group_frames) {
    int16_t* group = stereo + 2 * done;
    __m128i charge_01 =
        _mm_add_epi32(_mm_add_epi32(from, half), _mm_slli_si128(slope, 8));
    __m128i charge_23 = _mm_add_epi32(charge_01, _mm_add_epi32(slope, slope));
    const __m128i step = _mm_slli_epi32(slope, 2);
    __m128i sum_left = _mm_setzero_si128();
    __m128i sum_right = _mm_setzero_si128();
    for (uint32_t i = 0; i < line_group_frames; i += 4) {
      __m128i* at = reinterpret_cast<__m128i*>(group + 2 * i);
      const __m128i in = _mm_loadu_si128(at);
      const __m128i rounded = _mm_packs_epi32(_mm_srai_epi32(charge_01, 16),
                                              _mm_srai_epi32(charge_23, 16));
      _mm_storeu_si128(at, _mm_subs_epi16(in, rounded));
      sum_left = _mm_add_epi32(sum_left, _mm_madd_epi16(in, pick_left));
      sum_right = _mm_add_epi32(sum_right, _mm_madd_epi16(in, pick_right));
      charge_01 = _mm_add_epi32(charge_01, step);
      charge_23 = _mm_add_epi32(charge_23, step);
    }
    // Lanes 0 + 2 and 1 + 3 of each side, then the two halves.
    __m128i sums = _mm_add_epi32(_mm_unpacklo_epi32(sum_left, sum_right),
                                 _mm_unpackhi_epi32(sum_left, sum_right));
    sums = _mm_add_epi32(sums, _mm_srli_si128(sums, 8));
    const int32_t next_left =
        next_charge(to_left, _mm_cvtsi128_si32(sums), alpha);
    const int32_t next_right = next_charge(
        to_right, _mm_cvtsi128_si32(_mm_srli_si128(sums, 4)), alpha);
    from = _mm_set_epi32(to_right, to_left, to_right, to_left);
    const __m128i to =
        _mm_set_epi32(next_right, next_left, next_right, next_left);
    slope = _mm_srai_epi32(_mm_sub_epi32(to, from), 4);
    to_left = next_left;
    to_right = next_right;
  }
  from_[0] = _mm_cvtsi128_si32(from);
  from_[1] = _mm_cvtsi128_si32(_mm_srli_si128(from, 4));
  slope_[0] = _mm_cvtsi128_si32(slope);
  slope_[1] = _mm_cvtsi128_si32(_mm_srli_si128(slope, 4));
  to_[0] = to_left;
  to_[1] = to_right;
  return done;
}
#endif

void LineOutput::couple(int16_t* stereo, uint32_t frames,
                        uint32_t active_voices,
                        [[maybe_unused]] MixingPath path) {
  const int64_t alpha = line_coefficient(active_voices);
  while (frames > 0) {
#if defined(__SSE2__)
    if (path != MixingPath::scalar && in_group_ == 0 &&
        frames >= line_group_frames) {
      const uint32_t done = couple_groups_sse2(stereo, frames, alpha);
      stereo += 2 * done;
      frames -= done;
      continue;
    }
#endif
    couple_frame(stereo);
    if (in_group_ == line_group_frames) end_group(alpha);
    stereo += 2;
    --frames;
  }
}

}  // namespace machine::gf1
