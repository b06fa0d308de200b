// The voice output: turns what a tick decided in the channel records into
// card writes, in two steps on the interrupts after the tick. The fade step
// ramps every voice that is about to restart or move down to silence; the
// update step, one interrupt later, writes positions and loop points, a
// volume ramp (or a direct volume write) and the frequency of every channel,
// and last starts the voices with a note start. Channel c plays on voice c.
#pragma once

#include <cstdint>

#include "player/player_state.h"

namespace player {

// fade_restarting_voices and update_voices are declared in player.h.

inline constexpr uint8_t voice_stopped =
    0x03;  // voice_control and ramp_control
inline constexpr uint8_t ramp_upwards = 0x00;
inline constexpr uint8_t ramp_downwards = 0x40;
inline constexpr uint16_t volume_max_index = 63;  // last entry of volume_table

// A channel volume (0..63) scaled by master_volume, rounded half up.
constexpr uint16_t scale_volume(uint16_t volume, uint16_t master_volume) {
  return static_cast<uint16_t>((uint32_t{volume} * master_volume + 32) >> 6);
}

// The card value of a channel volume at the module's master volume.
uint16_t card_volume(uint16_t volume);

// Whether the update step restarts or moves the channel's voice this tick.
constexpr bool is_restarting(const ChannelState& channel) {
  return channel.trigger == Trigger::note_start ||
         (channel.trigger == Trigger::sample_change &&
          channel.sample != channel.previous_sample) ||
         (channel.trigger == Trigger::none && channel.sample_offset != 0);
}

// Ramps the selected voice from card value `from` to `to` on the card's ramp
// hardware.
void ramp_volume(uint16_t from, uint16_t to);

}  // namespace player
