// The effects: one handler for the row tick and one for the later ticks of a
// row, for each effect number and for each extended effect (E by the high
// nibble of its parameter). The handlers change one channel's record and,
// for B, D and F, PlayerState.
#pragma once

#include <cstdint>

#include "player/gus_tables.h"
#include "player/player_state.h"

namespace player {

inline constexpr uint8_t extended_effect =
    14;  // E: high nibble picks the handler
inline constexpr uint8_t effect_slots = 16;

// Effects 0..13 and 15 receive effect_param; extended handlers its low nibble.
using EffectHandler = void (*)(ChannelState& channel, uint8_t argument);

extern const EffectHandler row_effects[effect_slots];
extern const EffectHandler tick_effects[effect_slots];
extern const EffectHandler row_extended_effects[effect_slots];
extern const EffectHandler tick_extended_effects[effect_slots];

inline constexpr uint16_t volume_max = 63;

// The frequency_control value of a period. Every period the replay makes is a
// table period, 0 or a vibrato result inside its row, so the guard only keeps
// a stray value inside the table.
inline uint16_t frequency_for(uint16_t period) {
  return frequency_table[period < frequency_table_size
                             ? period
                             : frequency_table_size - 1];
}

// A volume result cut to 0..63.
constexpr uint16_t clamp_volume(int32_t volume) {
  return static_cast<uint16_t>(
      volume < 0 ? 0 : (volume > volume_max ? volume_max : volume));
}

}  // namespace player
