// The row sequencer: counts the ticks of a row, reads the rows of the
// current pattern through the order list, decodes each channel's cell into
// sample, note and effect, and runs the effects' row and tick parts. It only
// changes PlayerState and the ChannelState records; the voice output turns
// them into card writes on the following interrupts.
#pragma once

#include <cstdint>

#include "player/module_format.h"
#include "player/player_state.h"

namespace player {

// Restart positions from this value on mean order entry 0.
inline constexpr uint8_t restart_position_limit = 0x78;

// run_tick is declared in player.h; it calls one of these two.
void play_row();
void run_tick_effects();

// The channels the replay works on: the module's channel count, and never
// more records than PlayerState holds.
inline uint16_t active_channel_count() {
  return player_state.channel_count < channel_count_max
             ? player_state.channel_count
             : channel_count_max;
}

// The sample change for sample number s (1..31) and the note read for a
// cell's period, with the cell's effect and parameter.
void change_sample(ChannelState& channel, uint16_t sample_number);
void read_note(ChannelState& channel, uint16_t cell_period, uint8_t effect,
               uint8_t param);

}  // namespace player
