#include "player/effects.h"

#include "player/module_data.h"
#include "player/note_tables.h"
#include "player/player.h"

namespace player {

namespace {

// The channel's finetune row: its bounds are entry 35 (smallest period, B-3)
// and entry 0 (largest, C-1).
const uint16_t* finetune_row(const ChannelState& channel) {
  return period_table[channel.finetune_row];
}

void set_period(ChannelState& channel, uint16_t period) {
  channel.period = period;
  channel.frequency = frequency_for(period);
}

// period - amount, not below the row's smallest period.
void slide_period_up(ChannelState& channel, uint16_t amount) {
  const uint16_t smallest = finetune_row(channel)[highest_note];
  const int32_t period = int32_t{channel.period} - amount;
  set_period(channel,
             period < smallest ? smallest : static_cast<uint16_t>(period));
}

// period + amount, not above the row's largest period.
void slide_period_down(ChannelState& channel, uint16_t amount) {
  const uint16_t largest = finetune_row(channel)[lowest_note];
  const uint32_t period = uint32_t{channel.period} + amount;
  set_period(channel,
             period > largest ? largest : static_cast<uint16_t>(period));
}

void tone_portamento(ChannelState& channel, uint16_t speed) {
  const uint16_t target = channel.porta_target;
  if (channel.period < target) {
    const uint32_t period = uint32_t{channel.period} + speed;
    channel.period = period > target ? target : static_cast<uint16_t>(period);
  } else if (channel.period > target) {
    const int32_t period = int32_t{channel.period} - speed;
    channel.period = period < target ? target : static_cast<uint16_t>(period);
  }
  channel.frequency = frequency_for(channel.period);
}

// Moves the phase, then plays the period bent by the half sine; period itself
// stays.
void vibrato(ChannelState& channel, uint8_t param) {
  const uint8_t speed_step = static_cast<uint8_t>((param & 0xF0) >> 2);
  const uint8_t depth = param & 0x0F;
  channel.vibrato_position =
      static_cast<uint8_t>(channel.vibrato_position + speed_step);
  const uint8_t index = (channel.vibrato_position >> 2) & 31;
  const uint16_t delta =
      static_cast<uint16_t>((vibrato_table[index] * depth) >> 7);
  // Unsigned 16-bit: a period smaller than delta wraps and is cut to the
  // row's largest period below.
  uint16_t bent = channel.vibrato_position < 128
                      ? static_cast<uint16_t>(channel.period - delta)
                      : static_cast<uint16_t>(channel.period + delta);
  const uint16_t* row = finetune_row(channel);
  if (bent < row[highest_note]) {
    bent = row[highest_note];
  }
  if (bent > row[lowest_note]) {
    bent = row[lowest_note];
  }
  channel.frequency = frequency_for(bent);
}

void volume_slide_both(ChannelState& channel, uint8_t param) {
  channel.volume =
      clamp_volume(int32_t{channel.volume} + (param >> 4) - (param & 0x0F));
}

void nothing(ChannelState&, uint8_t) {}

// 0: arpeggio.
void arpeggio_row(ChannelState& channel, uint8_t param) {
  const uint16_t* row = finetune_row(channel);
  const uint16_t note = note_for_period(channel.period);
  const uint16_t up_x = note + (param >> 4);
  const uint16_t up_y = note + (param & 0x0F);
  channel.arpeggio_periods[0] = row[note];
  channel.arpeggio_periods[1] = row[up_x > highest_note ? highest_note : up_x];
  channel.arpeggio_periods[2] = row[up_y > highest_note ? highest_note : up_y];
}
void arpeggio_tick(ChannelState& channel, uint8_t) {
  channel.frequency =
      frequency_for(channel.arpeggio_periods[channel.arpeggio_index % 3]);
}

// 1, 2: portamento up and down.
void portamento_up_tick(ChannelState& channel, uint8_t param) {
  slide_period_up(channel, param);
}
void portamento_down_tick(ChannelState& channel, uint8_t param) {
  slide_period_down(channel, param);
}

// 3: tone portamento. The row handler leaves the remembered speed in
// effect_param for the tick handler.
void tone_portamento_row(ChannelState& channel, uint8_t param) {
  if (param != 0) {
    channel.porta_speed = param;
  }
  channel.effect_param = static_cast<uint8_t>(channel.porta_speed);
}
void tone_portamento_tick(ChannelState& channel, uint8_t param) {
  tone_portamento(channel, param);
}

// 4: vibrato. Nibbles that are not 0 replace the remembered depth and speed.
void vibrato_row(ChannelState& channel, uint8_t param) {
  if ((param & 0x0F) != 0) {
    channel.vibrato_depth = param & 0x0F;
  }
  if ((param & 0xF0) != 0) {
    channel.vibrato_speed = param & 0xF0;
  }
  channel.effect_param =
      static_cast<uint8_t>(channel.vibrato_speed | channel.vibrato_depth);
}
void vibrato_tick(ChannelState& channel, uint8_t param) {
  vibrato(channel, param);
}

// 5, 6: volume slide with tone portamento or vibrato at remembered values.
void porta_volume_tick(ChannelState& channel, uint8_t param) {
  volume_slide_both(channel, param);
  tone_portamento(channel, channel.porta_speed);
}
void vibrato_volume_tick(ChannelState& channel, uint8_t param) {
  volume_slide_both(channel, param);
  vibrato(channel,
          static_cast<uint8_t>(channel.vibrato_speed | channel.vibrato_depth));
}

// 9: sample offset, placed by the voice output on this tick. An offset past
// the sample's end plays its last byte; a sample without data has no position
// but its start.
void sample_offset_row(ChannelState& channel, uint8_t param) {
  const uint16_t offset = static_cast<uint16_t>(param << 8);
  if (channel.sample_end == 0) {
    channel.sample_offset = 0;
  } else {
    channel.sample_offset =
        offset >= channel.sample_end ? channel.sample_end - 1 : offset;
  }
}

// A: volume slide, up nibble first.
void volume_slide_tick(ChannelState& channel, uint8_t param) {
  const uint8_t up = param >> 4;
  channel.volume = up != 0
                       ? clamp_volume(int32_t{channel.volume} + up)
                       : clamp_volume(int32_t{channel.volume} - (param & 0x0F));
}

// B: position jump. Row 63 makes the sequencer's row step end the pattern.
void position_jump_row(ChannelState&, uint8_t param) {
  player_state.row = 63;
  player_state.order_position = param;
}

// C: set volume.
void set_volume_row(ChannelState& channel, uint8_t param) {
  channel.volume = param >= 64 ? volume_max : param;
}

// D: pattern break to the row given as two decimal digits. Rows beyond the
// pattern's last (from 0x5E on) break to row 63.
void pattern_break_row(ChannelState&, uint8_t param) {
  player_state.row = 63;
  const uint8_t digits = param >= 0x64 ? 0x63 : param;
  const uint16_t target =
      static_cast<uint16_t>(10 * (digits >> 4) + (digits & 0x0F));
  player_state.break_row = target > 63 ? 63 : target;
}

// F: speed (1..31 ticks a row, from this row on) or tempo (32..255 beats a
// minute, 2/5 of it ticks a second).
void speed_tempo_row(ChannelState&, uint8_t param) {
  if (param == 0) {
    return;
  }
  if (param < 32) {
    player_state.speed = param;
    player_state.tick_countdown = param;
  } else {
    set_tick_rate(static_cast<uint16_t>((2 * param) / 5));
  }
}

// E1, E2: fine portamento up and down, on the row tick.
void fine_portamento_up_row(ChannelState& channel, uint8_t z) {
  slide_period_up(channel, z);
}
void fine_portamento_down_row(ChannelState& channel, uint8_t z) {
  slide_period_down(channel, z);
}

// E9: retrigger every z ticks of the row.
void retrigger_tick(ChannelState& channel, uint8_t z) {
  if (channel.row_tick == z) {
    channel.row_tick = 0;
    channel.trigger = Trigger::note_start;
  }
}

// EA, EB: fine volume slides.
void fine_volume_up_row(ChannelState& channel, uint8_t z) {
  channel.volume = clamp_volume(int32_t{channel.volume} + z);
}
void fine_volume_down_row(ChannelState& channel, uint8_t z) {
  channel.volume = clamp_volume(int32_t{channel.volume} - z);
}

// EC: note cut on tick z; the voice stands still with frequency 0.
void note_cut_tick(ChannelState& channel, uint8_t z) {
  if (channel.row_tick == z) {
    set_period(channel, 0);
  }
}

// ED: the note the sequencer held back starts on tick z.
void note_delay_tick(ChannelState& channel, uint8_t z) {
  if (channel.row_tick == z) {
    channel.trigger = Trigger::note_start;
    channel.vibrato_position = 0;
    set_period(channel, channel.porta_target);
  }
}

}  // namespace

constexpr EffectHandler row_effects[effect_slots] = {
    arpeggio_row,         // 0
    nothing,              // 1
    nothing,              // 2
    tone_portamento_row,  // 3
    vibrato_row,          // 4
    nothing,              // 5
    nothing,              // 6
    nothing,              // 7
    nothing,              // 8
    sample_offset_row,    // 9
    nothing,              // A
    position_jump_row,    // B
    set_volume_row,       // C
    pattern_break_row,    // D
    nothing,              // E: the sequencer calls row_extended_effects
    speed_tempo_row,      // F
};

constexpr EffectHandler tick_effects[effect_slots] = {
    arpeggio_tick,         // 0
    portamento_up_tick,    // 1
    portamento_down_tick,  // 2
    tone_portamento_tick,  // 3
    vibrato_tick,          // 4
    porta_volume_tick,     // 5
    vibrato_volume_tick,   // 6
    nothing,               // 7
    nothing,               // 8
    nothing,               // 9
    volume_slide_tick,     // A
    nothing,               // B
    nothing,               // C
    nothing,               // D
    nothing,               // E: the sequencer calls tick_extended_effects
    nothing,               // F
};

constexpr EffectHandler row_extended_effects[effect_slots] = {
    nothing,                   // E0
    fine_portamento_up_row,    // E1
    fine_portamento_down_row,  // E2
    nothing,                   // E3
    nothing,                   // E4
    nothing,                   // E5
    nothing,                   // E6
    nothing,                   // E7
    nothing,                   // E8
    nothing,                   // E9
    fine_volume_up_row,        // EA
    fine_volume_down_row,      // EB
    nothing,                   // EC
    nothing,                   // ED: the sequencer held the note back
    nothing,                   // EE
    nothing,                   // EF
};

constexpr EffectHandler tick_extended_effects[effect_slots] = {
    nothing,          // E0
    nothing,          // E1
    nothing,          // E2
    nothing,          // E3
    nothing,          // E4
    nothing,          // E5
    nothing,          // E6
    nothing,          // E7
    nothing,          // E8
    retrigger_tick,   // E9
    nothing,          // EA
    nothing,          // EB
    note_cut_tick,    // EC
    note_delay_tick,  // ED
    nothing,          // EE
    nothing,          // EF
};

}  // namespace player
