#include "platform/machine/gf1_voice.h"

#include "platform/machine/gf1_tables.h"

namespace machine::gf1 {
namespace {

namespace bit = control_bit;

// The byte at the position and the byte after it (always +1 in memory,
// whatever the direction or the loop points, wrapping at 1 MB), weighted by
// the top 8 bits of the 9-bit fraction. 8-bit data sits in the high byte:
// s0 * (256 - f) + s1 * f.
inline int32_t interpolate(const uint8_t* dram, uint32_t position) {
  const uint32_t address = position >> 9;
  const int32_t s0 = static_cast<int8_t>(dram[address]);
  const int32_t s1 = static_cast<int8_t>(dram[(address + 1) & dram_mask]);
  const int32_t weight = static_cast<int32_t>((position >> 1) & 0xFF);
  return s0 * 256 + (s1 - s0) * weight;
}

inline int32_t apply(int32_t sample, SideGain gain) {
  return (sample * gain.multiplier) >> gain.shift;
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

}  // namespace

void render_voice(Gf1Voice& voice, uint32_t number, const uint8_t* dram,
                  uint32_t first_frame, uint32_t frames, int32_t* mix,
                  int32_t* level) {
  if (!wave_running(voice) && !ramp_running(voice)) {
    const PanGains gains = pan_gains(voice.volume, voice.pan);
    const int32_t sample = interpolate(dram, voice.position);
    level[0] += apply(sample, gains.left);
    level[1] += apply(sample, gains.right);
    check_stopped_wave(voice);
    return;
  }

  PanGains gains = pan_gains(voice.volume, voice.pan);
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
    if (voice.volume != before) gains = pan_gains(voice.volume, voice.pan);
  }

  // The volume holds from here to the end of the block.
  const SideGain left = gains.left;
  const SideGain right = gains.right;
  const uint32_t step = voice.frequency_control >> 1;
  for (; i < frames && wave_running(voice); ++i) {
    const int32_t sample = interpolate(dram, voice.position);
    mix[2 * i] += apply(sample, left);
    mix[2 * i + 1] += apply(sample, right);
    if (voice.wave_control & bit::backward) {
      step_wave(voice);
      continue;
    }
    const uint32_t next = (voice.position + step) & position_mask;
    if (next > voice.end) {
      cross_boundary(voice, next);
    } else {
      voice.position = next;
    }
  }

  if (i < frames) {
    // Stopped with the ramp stopped: the frozen position sounds on.
    const int32_t sample = interpolate(dram, voice.position);
    const int32_t out_left = apply(sample, left);
    const int32_t out_right = apply(sample, right);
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
