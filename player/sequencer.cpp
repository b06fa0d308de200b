#include "player/sequencer.h"

#include "platform/far_ptr.h"
#include "player/effects.h"
#include "player/module_data.h"
#include "player/note_tables.h"
#include "player/player.h"

namespace player {

namespace {

inline constexpr uint8_t note_cut_nibble = 12;
inline constexpr uint8_t note_delay_nibble = 13;

// Order entries the table holds; a longer song length in a damaged file
// counts as this many.
uint16_t played_order_count() {
  return module.song_length < order_count ? module.song_length : order_count;
}

void enter_next_pattern(uint16_t channels) {
  PlayerState& state = player_state;
  if (state.order_position >= played_order_count()) {
    state.order_position = module.restart_position < restart_position_limit
                               ? module.restart_position
                               : 0;
  }
  const uint32_t pattern = module.order_table[state.order_position];
  state.row = state.break_row < rows_per_pattern ? state.break_row
                                                 : rows_per_pattern - 1;
  state.pattern_cursor =
      (pattern * rows_per_pattern + state.row) * channels * bytes_per_cell;
  state.break_row = 0;
  ++state.order_position;
}

// Copies the row at pattern_cursor. What lies outside the loaded pattern
// memory (an order entry past the loaded patterns, or no pattern memory after
// a failed load) reads as empty cells.
void read_row(uint8_t* bytes, uint16_t count) {
  const uint32_t begin = player_state.pattern_cursor;
  if (!module.pattern_memory_allocated || begin >= module.pattern_bytes) {
    return;
  }
  const uint32_t available = module.pattern_bytes - begin;
  const uint16_t inside =
      available < count ? static_cast<uint16_t>(available) : count;
  platform::far_copy_to_near(
      bytes, platform::far_at(module.pattern_memory, begin), inside);
}

}  // namespace

void run_tick() {
  // A countdown already at 0 cannot arise from the speeds the effects set
  // (1..31); it would count as due rather than wrap.
  if (player_state.tick_countdown <= 1) {
    play_row();
  } else {
    --player_state.tick_countdown;
    run_tick_effects();
  }
}

void run_tick_effects() {
  const uint16_t channels = active_channel_count();
  for (uint16_t c = 0; c < channels; ++c) {
    ChannelState& channel = player_state.channels[c];
    channel.start_volume = channel.volume;
    ++channel.row_tick;
    channel.arpeggio_index =
        channel.arpeggio_index >= 2 ? 0 : channel.arpeggio_index + 1;
    if (channel.effect == 0 && channel.effect_param == 0) {
      continue;
    }
    if (channel.effect == extended_effect) {
      tick_extended_effects[channel.effect_param >> 4](
          channel, channel.effect_param & 0x0F);
    } else {
      tick_effects[channel.effect & 0x0F](channel, channel.effect_param);
    }
  }
}

void play_row() {
  PlayerState& state = player_state;
  state.tick_countdown = state.speed;
  const uint16_t channels = active_channel_count();
  if (state.row >= rows_per_pattern) {
    enter_next_pattern(channels);
  }

  uint8_t row[channel_count_max * bytes_per_cell] = {};
  read_row(row, static_cast<uint16_t>(channels * bytes_per_cell));

  for (uint16_t c = 0; c < channels; ++c) {
    ChannelState& channel = state.channels[c];
    const uint8_t* bytes = row + c * bytes_per_cell;
    const Cell cell = decode_cell(bytes[0], bytes[1], bytes[2], bytes[3]);

    channel.start_volume = channel.volume;
    if (cell.sample != 0) {
      change_sample(channel, cell.sample);
    }
    if (cell.period != 0) {
      read_note(channel, cell.period, cell.effect, cell.param);
    }
    channel.arpeggio_index = 0;
    channel.effect = cell.effect;
    channel.effect_param = cell.param;

    // Effects from 7 on take back a pitch offset that a vibrato or arpeggio
    // of an earlier row left in frequency; a note cut or delay does not.
    const uint8_t high = cell.param >> 4;
    if (cell.effect == extended_effect) {
      if (high != note_cut_nibble && high != note_delay_nibble) {
        channel.frequency = frequency_for(channel.period);
      }
      row_extended_effects[high](channel, cell.param & 0x0F);
    } else {
      if (cell.effect >= 7) {
        channel.frequency = frequency_for(channel.period);
      }
      row_effects[cell.effect](channel, cell.param);
    }
    channel.row_tick = 0;
  }

  ++state.row;
  state.pattern_cursor += channels * bytes_per_cell;
}

void change_sample(ChannelState& channel, uint16_t sample_number) {
  // Sample numbers above 31 (a damaged cell) name no sample and are ignored.
  if (sample_number == 0 || sample_number > sample_count_max) {
    return;
  }
  const SampleInfo& info = module.sample_table[sample_number - 1];
  channel.previous_sample = channel.sample;
  channel.sample = sample_number;
  channel.volume = info.volume >= 64 ? volume_max : info.volume;
  channel.trigger = Trigger::sample_change;
  channel.sample_start = info.dram_address & 0xFFFFF;
  channel.finetune_row = finetune_row_of(info.finetune);
  channel.voice_mode = VoiceMode::play_once;
  channel.sample_end = info.length;
  channel.loop_start = info.loop_start;
  channel.loop_length = info.loop_length;
  // A loop of 2 bytes or less is none; so is one that would begin behind the
  // sample's end, which only a damaged record gives.
  if (channel.loop_length > 2 && channel.loop_start < channel.sample_end) {
    channel.voice_mode = VoiceMode::loop;
    const uint32_t loop_end =
        uint32_t{channel.loop_start} + channel.loop_length;
    if (loop_end <= channel.sample_end) {
      channel.sample_end = static_cast<uint16_t>(loop_end);
    }
  }
}

void read_note(ChannelState& channel, uint16_t cell_period, uint8_t effect,
               uint8_t param) {
  const uint16_t note = note_for_period(cell_period);
  channel.porta_target = period_table[channel.finetune_row][note];
  if (effect == 3 || effect == 5) {
    return;  // tone portamento glides to the note; nothing starts
  }
  // A note delay holds the note back until its tick. A delay of 0 ticks would
  // never meet its tick, so it plays the note at once.
  if (effect == extended_effect && (param >> 4) == note_delay_nibble &&
      (param & 0x0F) != 0) {
    channel.trigger = Trigger::none;
    return;
  }
  channel.trigger = Trigger::note_start;
  channel.vibrato_position = 0;
  channel.period = channel.porta_target;
  channel.frequency = frequency_for(channel.period);
}

}  // namespace player
