#include "platform/machine/gf1_voice.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

#include "platform/machine/gf1_tables.h"

namespace machine::gf1 {
namespace {

namespace bit = control_bit;

// The byte at the position and the byte after it (always +1 in memory,
// whatever the direction or the loop points; `dram` repeats byte 0 after
// the last address, so this wraps at 1 MB), weighted by the top 8 bits of
// the 9-bit fraction. 8-bit data sits in the high byte: s0 * (256 - f) +
// s1 * f.
inline int32_t interpolate(const uint8_t* dram, uint32_t position) {
  const uint32_t address = position >> 9;
  const int32_t s0 = static_cast<int8_t>(dram[address]);
  const int32_t s1 = static_cast<int8_t>(dram[address + 1]);
  const int32_t weight = static_cast<int32_t>((position >> 1) & 0xFF);
  return s0 * 256 + (s1 - s0) * weight;
}

#if defined(__SSE2__)
// The byte at the position and the one after it as one little-endian word.
inline int pair_at(const uint8_t* dram, uint32_t position) {
  uint16_t pair;
  std::memcpy(&pair, dram + (position >> 9), sizeof pair);
  return pair;
}
#endif

// A side's gain as one 64-bit factor: (s * m) >> k is (s * (m << (32 - k)))
// >> 32 exactly (k is 9..24), and a constant shift is cheaper than a
// variable one in the inner loop.
struct Factors {
  int64_t left;
  int64_t right;
};

inline int64_t factor(SideGain gain) {
  return static_cast<int64_t>(gain.multiplier) << (32 - gain.shift);
}

inline Factors factors(const Gf1Voice& voice) {
  const PanGains gains = pan_gains(voice.volume, voice.pan);
  return {factor(gains.left), factor(gains.right)};
}

inline int32_t apply(int32_t sample, int64_t gain_factor) {
  return static_cast<int32_t>((sample * gain_factor) >> 32);
}

// The position the voice would move to this frame, and whether that passes
// its boundary (the end going forward, the start going backward; both tests
// strict). Arithmetic wraps at the 29-bit position width.
struct WaveMove {
  uint32_t next;
  bool past;
};

inline WaveMove wave_move(const Gf1Voice& voice) {
  const uint32_t step = voice.frequency_control >> 1;
  if (voice.wave_control & bit::backward) {
    const uint32_t next = (voice.position - step) & position_mask;
    return {next, next < voice.start};
  }
  const uint32_t next = (voice.position + step) & position_mask;
  return {next, next > voice.end};
}

// A playing voice at its boundary: a loop carries the overshoot (reflected
// and with the direction flipped when bidirectional); a one-shot voice keeps
// its last position inside the range and sets its stopped bit, unless
// rollover lets it run on. Looping wins over rollover.
void cross_boundary(Gf1Voice& voice, uint32_t next) {
  uint8_t control = voice.wave_control;
  if (control & bit::loop) {
    const bool backward = control & bit::backward;
    if (control & bit::bidirectional) {
      next = backward ? voice.start + (voice.start - next)
                      : voice.end - (next - voice.end);
      control ^= bit::backward;
    } else {
      next = backward ? voice.end - (voice.start - next)
                      : voice.start + (next - voice.end);
    }
    next &= position_mask;
  } else if ((voice.ramp_control & bit::rollover) == 0) {
    next = voice.position;
    control |= bit::stopped;
  }
  if (control & bit::irq_enable) control |= bit::irq_pending;
  voice.wave_control = control;
  voice.position = next;
}

inline void step_wave(Gf1Voice& voice) {
  const WaveMove move = wave_move(voice);
  if (move.past) {
    cross_boundary(voice, move.next);
  } else {
    voice.position = move.next;
  }
}

// A stopped voice keeps its position, but with its IRQ enabled it still
// raises the wave IRQ whenever its next step would pass the boundary.
inline void check_stopped_wave(Gf1Voice& voice) {
  if ((voice.wave_control & bit::irq_enable) && wave_move(voice).past) {
    voice.wave_control |= bit::irq_pending;
  }
}

// The increment is added once every 1, 8, 64 or 512 frames, on frames
// chosen by the voice number so that the voices' updates are spread out.
inline bool ramp_fires(uint8_t rate, uint32_t number, uint32_t frame) {
  switch (rate >> 6) {
    case 0:
      return true;
    case 1:
      return (frame & 7) == (number & 7);
    case 2:
      return (frame & 63) == number;
    default:
      return (frame & 511) == number;
  }
}

// One frame of a running ramp. On frames without an update the end test
// still runs (with increment 0), so a ramp started beyond its target stops
// at once with the volume unchanged. The sum wraps at 12 bits.
void step_ramp(Gf1Voice& voice, uint32_t number, uint32_t frame) {
  const int32_t increment =
      ramp_fires(voice.ramp_rate, number, frame) ? (voice.ramp_rate & 0x3F) : 0;
  const int32_t low = voice.ramp_start << 4;
  const int32_t high = voice.ramp_end << 4;
  uint8_t control = voice.ramp_control;
  const bool down = control & bit::backward;
  int32_t next = (down ? voice.volume - increment : voice.volume + increment) &
                 volume_mask;
  if (down ? next < low : next > high) {
    if (control & bit::loop) {
      if (control & bit::bidirectional) {
        next = down ? low + (low - next) : high - (next - high);
        control ^= bit::backward;
      } else {
        next = down ? high - (low - next) : low + (next - high);
      }
      next &= volume_mask;
    } else {
      next = voice.volume;
      control |= bit::stopped;
    }
    if (control & bit::irq_enable) control |= bit::irq_pending;
    voice.ramp_control = control;
  }
  voice.volume = static_cast<uint16_t>(next);
}

// Frames the voice can move from `position` before a step could pass its
// boundary: within them no end test can fire and no arithmetic wraps.
inline uint32_t frames_inside(const Gf1Voice& voice, uint32_t position) {
  const uint32_t step = voice.frequency_control >> 1;
  const bool backward = voice.wave_control & bit::backward;
  if (backward ? position < voice.start : position > voice.end) return 0;
  if (step == 0) return UINT32_MAX;
  return (backward ? position - voice.start : voice.end - position) / step;
}

#if defined(__SSE2__)
// Eight samples weighted for both sides and added to eight interleaved
// frames of the mix: 16 x 16-bit products widened to 32 bits, one
// arithmetic shift a side, the same integers as the scalar form.
struct Weights {
  explicit Weights(PanGains gains)
      : left_multiplier(
            _mm_set1_epi16(static_cast<int16_t>(gains.left.multiplier))),
        right_multiplier(
            _mm_set1_epi16(static_cast<int16_t>(gains.right.multiplier))),
        left_shift(_mm_cvtsi32_si128(gains.left.shift)),
        right_shift(_mm_cvtsi32_si128(gains.right.shift)) {}

  __attribute__((always_inline)) void add(__m128i s, int32_t* mix) const {
    const __m128i left_low = _mm_mullo_epi16(s, left_multiplier);
    const __m128i left_high = _mm_mulhi_epi16(s, left_multiplier);
    const __m128i right_low = _mm_mullo_epi16(s, right_multiplier);
    const __m128i right_high = _mm_mulhi_epi16(s, right_multiplier);
    const __m128i left_0 =
        _mm_sra_epi32(_mm_unpacklo_epi16(left_low, left_high), left_shift);
    const __m128i left_4 =
        _mm_sra_epi32(_mm_unpackhi_epi16(left_low, left_high), left_shift);
    const __m128i right_0 =
        _mm_sra_epi32(_mm_unpacklo_epi16(right_low, right_high), right_shift);
    const __m128i right_4 =
        _mm_sra_epi32(_mm_unpackhi_epi16(right_low, right_high), right_shift);
    __m128i* out = reinterpret_cast<__m128i*>(mix);
    _mm_storeu_si128(out + 0,
                     _mm_add_epi32(_mm_loadu_si128(out + 0),
                                   _mm_unpacklo_epi32(left_0, right_0)));
    _mm_storeu_si128(out + 1,
                     _mm_add_epi32(_mm_loadu_si128(out + 1),
                                   _mm_unpackhi_epi32(left_0, right_0)));
    _mm_storeu_si128(out + 2,
                     _mm_add_epi32(_mm_loadu_si128(out + 2),
                                   _mm_unpacklo_epi32(left_4, right_4)));
    _mm_storeu_si128(out + 3,
                     _mm_add_epi32(_mm_loadu_si128(out + 3),
                                   _mm_unpackhi_epi32(left_4, right_4)));
  }

  __m128i left_multiplier;
  __m128i right_multiplier;
  __m128i left_shift;
  __m128i right_shift;
};
#endif

// Adds (sample * multiplier) >> shift for each side to `mix`, interleaved.
// The scalar loop is the definition; the SSE2 loop computes the same
// integers eight frames at a time (16 x 16-bit products widened to 32 bits,
// one arithmetic shift a side).
void weight_samples(const int16_t* samples, uint32_t count, PanGains gains,
                    int32_t* mix, [[maybe_unused]] MixingPath path) {
  uint32_t i = 0;
#if defined(__SSE2__)
  if (path != MixingPath::scalar) {
    const Weights weights(gains);
    for (; i + 8 <= count; i += 8) {
      weights.add(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i)),
          mix + 2 * i);
    }
  }
#endif
  for (; i < count; ++i) {
    mix[2 * i] += (samples[i] * gains.left.multiplier) >> gains.left.shift;
    mix[2 * i + 1] +=
        (samples[i] * gains.right.multiplier) >> gains.right.shift;
  }
}

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
// With SSSE3, eight frames that move less than two bytes a frame read their
// byte pairs from one 16-byte load: each lane's offset from the lowest of
// the eight addresses picks its two bytes with one shuffle; the samples go
// straight to their weighting. Returns the frames mixed (a multiple of 8);
// the caller does the rest.
__attribute__((target("ssse3"))) uint32_t mix_near_ssse3(
    const uint8_t* dram, uint32_t position, uint32_t delta, uint32_t count,
    PanGains gains, int32_t* mix) {
  const Weights weights(gains);
  const __m128i low_steps = _mm_set_epi32(static_cast<int32_t>(3 * delta),
                                          static_cast<int32_t>(2 * delta),
                                          static_cast<int32_t>(delta), 0);
  const __m128i high_steps =
      _mm_add_epi32(low_steps, _mm_set1_epi32(static_cast<int32_t>(4 * delta)));
  const __m128i lane_steps =
      _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(low_steps, 16), 16),
                      _mm_srai_epi32(_mm_slli_epi32(high_steps, 16), 16));
  const __m128i weight_mask = _mm_set1_epi16(0xFF);
  const __m128i pair = _mm_set1_epi16(0x0100);
  const bool backward = static_cast<int32_t>(delta) < 0;
  uint32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const uint32_t lowest = (backward ? position + 7 * delta : position) >> 9;
    const __m128i base = _mm_set1_epi32(static_cast<int32_t>(lowest));
    const __m128i at = _mm_set1_epi32(static_cast<int32_t>(position));
    const __m128i offset_low =
        _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(at, low_steps), 9), base);
    const __m128i offset_high =
        _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(at, high_steps), 9), base);
    const __m128i offsets = _mm_packs_epi32(offset_low, offset_high);
    // Lane k takes bytes offset_k and offset_k + 1: the byte pair of its
    // frame, s0 low and s1 high.
    const __m128i control =
        _mm_add_epi16(_mm_mullo_epi16(offsets, _mm_set1_epi16(0x0101)), pair);
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(dram + lowest));
    const __m128i words = _mm_shuffle_epi8(bytes, control);
    const __m128i low16 = _mm_add_epi16(
        _mm_set1_epi16(static_cast<int16_t>(position)), lane_steps);
    const __m128i weight = _mm_and_si128(_mm_srli_epi16(low16, 1), weight_mask);
    const __m128i s0_high = _mm_slli_epi16(words, 8);
    const __m128i difference =
        _mm_sub_epi16(_mm_srai_epi16(words, 8), _mm_srai_epi16(s0_high, 8));
    weights.add(_mm_add_epi16(s0_high, _mm_mullo_epi16(difference, weight)),
                mix + 2 * i);
    position += 8 * delta;
  }
  return i;
}

bool has_ssse3() {
  static const bool supported = __builtin_cpu_supports("ssse3");
  return supported;
}
#define DM_GF1_NEAR_FETCH 1
#endif

// Mixes `count` frames of a voice at constant gains moving `delta` a frame
// (modulo 2^32, so a backward step is its negation); returns the position
// reached. The caller makes sure no boundary lies within the run. Near
// steps go eight frames a round, fetched and weighted in registers; the
// rest in pieces: the interpolated samples (16 bits) first, then weighted.
uint32_t mix_run(const uint8_t* dram, uint32_t position, uint32_t delta,
                 uint32_t count, PanGains gains, int32_t* mix,
                 [[maybe_unused]] MixingPath path) {
#if defined(DM_GF1_NEAR_FETCH)
  // Eight frames at under two bytes a frame span at most 15 bytes with the
  // byte after the last: one 16-byte load holds them.
  const uint32_t step = delta >> 31 ? 0u - delta : delta;
  if (step < 1024 && count >= 8 && path == MixingPath::best && has_ssse3()) {
    const uint32_t done =
        mix_near_ssse3(dram, position, delta, count, gains, mix);
    position += done * delta;
    mix += 2 * done;
    count -= done;
  }
#endif
  constexpr uint32_t piece = 64;
  int16_t samples[piece];
  while (count > 0) {
    const uint32_t n = count < piece ? count : piece;
    uint32_t i = 0;
#if defined(__SSE2__)
    // Eight frames a round: each frame's byte pair as one 16-bit word (s0
    // low, s1 high) into its lane, the weights from the low 16 bits of the
    // eight positions, and s0 * 256 + (s1 - s0) * weight in 16-bit lanes.
    // The products wrap, but the sum lies between s0 * 256 and s1 * 256, so
    // it comes out exact.
    const __m128i lane_steps =
        _mm_mullo_epi16(_mm_set_epi16(7, 6, 5, 4, 3, 2, 1, 0),
                        _mm_set1_epi16(static_cast<int16_t>(delta)));
    const __m128i weight_mask = _mm_set1_epi16(0xFF);
    for (; path != MixingPath::scalar && i + 8 <= n; i += 8) {
      __m128i words = _mm_cvtsi32_si128(pair_at(dram, position));
      words = _mm_insert_epi16(words, pair_at(dram, position + delta), 1);
      words = _mm_insert_epi16(words, pair_at(dram, position + 2 * delta), 2);
      words = _mm_insert_epi16(words, pair_at(dram, position + 3 * delta), 3);
      words = _mm_insert_epi16(words, pair_at(dram, position + 4 * delta), 4);
      words = _mm_insert_epi16(words, pair_at(dram, position + 5 * delta), 5);
      words = _mm_insert_epi16(words, pair_at(dram, position + 6 * delta), 6);
      words = _mm_insert_epi16(words, pair_at(dram, position + 7 * delta), 7);
      const __m128i low16 = _mm_add_epi16(
          _mm_set1_epi16(static_cast<int16_t>(position)), lane_steps);
      const __m128i weight =
          _mm_and_si128(_mm_srli_epi16(low16, 1), weight_mask);
      const __m128i s0_high = _mm_slli_epi16(words, 8);  // s0 * 256
      const __m128i difference =
          _mm_sub_epi16(_mm_srai_epi16(words, 8), _mm_srai_epi16(s0_high, 8));
      _mm_storeu_si128(
          reinterpret_cast<__m128i*>(samples + i),
          _mm_add_epi16(s0_high, _mm_mullo_epi16(difference, weight)));
      position += 8 * delta;
    }
#endif
    // Four frames a round from independent positions, so their fetches
    // overlap.
    for (; i + 4 <= n; i += 4) {
      samples[i] = static_cast<int16_t>(interpolate(dram, position));
      samples[i + 1] =
          static_cast<int16_t>(interpolate(dram, position + delta));
      samples[i + 2] =
          static_cast<int16_t>(interpolate(dram, position + 2 * delta));
      samples[i + 3] =
          static_cast<int16_t>(interpolate(dram, position + 3 * delta));
      position += 4 * delta;
    }
    for (; i < n; ++i) {
      samples[i] = static_cast<int16_t>(interpolate(dram, position));
      position += delta;
    }
    weight_samples(samples, n, gains, mix, path);
    mix += 2 * n;
    count -= n;
  }
  return position;
}

}  // namespace

void render_voice(Gf1Voice& voice, uint32_t number, const uint8_t* dram,
                  uint32_t first_frame, uint32_t frames, int32_t* mix,
                  int32_t* level, MixingPath path) {
  Factors gains = factors(voice);
  if (!wave_running(voice) && !ramp_running(voice)) {
    const int32_t sample = interpolate(dram, voice.position);
    level[0] += apply(sample, gains.left);
    level[1] += apply(sample, gains.right);
    check_stopped_wave(voice);
    return;
  }

  uint32_t i = 0;
  // While the ramp runs, the gains can change from one frame to the next.
  for (; i < frames && ramp_running(voice); ++i) {
    const int32_t sample = interpolate(dram, voice.position);
    mix[2 * i] += apply(sample, gains.left);
    mix[2 * i + 1] += apply(sample, gains.right);
    if (wave_running(voice)) {
      step_wave(voice);
    } else {
      check_stopped_wave(voice);
    }
    const uint16_t before = voice.volume;
    step_ramp(voice, number, first_frame + i);
    if (voice.volume != before) gains = factors(voice);
  }

  // The volume holds from here to the end of the block: runs of frames up
  // to the next boundary, then the boundary frame with its end test.
  const PanGains run_gains = pan_gains(voice.volume, voice.pan);
  while (i < frames && wave_running(voice)) {
    const uint32_t run =
        std::min(frames - i, frames_inside(voice, voice.position));
    const uint32_t step = voice.frequency_control >> 1;
    const uint32_t delta =
        (voice.wave_control & bit::backward) ? 0u - step : step;
    voice.position =
        mix_run(dram, voice.position, delta, run, run_gains, mix + 2 * i, path);
    i += run;
    if (i == frames) break;
    const int32_t sample = interpolate(dram, voice.position);
    mix[2 * i] += apply(sample, gains.left);
    mix[2 * i + 1] += apply(sample, gains.right);
    step_wave(voice);
    ++i;
  }

  if (i < frames) {
    // Stopped with the ramp stopped: the frozen position sounds on.
    const int32_t sample = interpolate(dram, voice.position);
    const int32_t out_left = apply(sample, gains.left);
    const int32_t out_right = apply(sample, gains.right);
    if (out_left != 0 || out_right != 0) {
      for (; i < frames; ++i) {
        mix[2 * i] += out_left;
        mix[2 * i + 1] += out_right;
      }
    }
    check_stopped_wave(voice);
  }
}

}  // namespace machine::gf1
