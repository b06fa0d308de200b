// The replay state: one PlayerState with its ChannelState records. Owned by
// the timer interrupt from start_player to stop_player.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"

namespace player {

inline constexpr uint16_t channel_count_max = 8;

// What the update step does with a channel's voice this tick.
enum class Trigger : uint16_t {
  none = 0,
  sample_change =
      1,  // a sample number alone: the voice goes on in the changed sample
  note_start = 2,  // a note: the voice starts again
};

// The voice_control bits a channel's voice starts with.
enum class VoiceMode : uint16_t {
  play_once = 0x00,
  loop = 0x08,
};

struct ChannelState {
  uint32_t sample_start = 0;  // 20-bit card address of the sample's first byte
  uint16_t frequency = 0;     // frequency_control value
  uint16_t volume = 0;        // 0..63
  uint16_t start_volume = 0;  // 0..63, volume at the start of the tick
  uint16_t finetune_row = 0;  // 0..15
  uint16_t loop_start = 0;
  uint16_t loop_length = 0;
  uint16_t sample_end = 0;
  uint16_t period = 0;
  uint8_t effect = 0;
  uint8_t effect_param = 0;
  uint8_t vibrato_position = 0;
  uint8_t vibrato_depth = 0;
  uint8_t vibrato_speed = 0;  // speed x 16, the high nibble in place
  uint16_t porta_target = 0;
  uint16_t porta_speed = 0;
  uint16_t row_tick = 0;
  uint16_t sample = 0;  // 1..31; 0 before the first sample
  uint16_t previous_sample = 0;
  uint16_t arpeggio_periods[3] = {};
  uint16_t arpeggio_index = 0;  // 0..2
  // Zero: Trigger::none and VoiceMode::play_once (an enumerator here makes
  // GCC 12 reject `player_state = {}`).
  Trigger trigger{};
  VoiceMode voice_mode{};
  uint16_t sample_offset = 0;
};

struct PlayerState {
  uint16_t channel_count = 4;
  uint16_t master_volume = 64;
  uint16_t speed = 6;
  uint16_t tick_countdown = 1;
  uint16_t row = 64;
  uint16_t order_position = 0;
  uint32_t pattern_cursor = 0;  // byte position in pattern_memory
  uint16_t break_row = 0;
  // Scheduler fields.
  platform::FarPtr old_timer_vector{};
  uint32_t tick_increment = 0;
  uint32_t tick_accumulator = 0;
  uint16_t phase = 0;
  uint16_t chain_countdown = 0;
  ChannelState channels[channel_count_max] = {};
};

extern PlayerState player_state;

}  // namespace player
