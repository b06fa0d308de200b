#include "player/voice_output.h"

#include "player/gus.h"
#include "player/gus_tables.h"
#include "player/module_data.h"
#include "player/player.h"
#include "player/sequencer.h"

namespace player {

namespace {

constexpr uint32_t card_address_mask = 0xFFFFF;

// One of the voice's address register pairs, high register first.
void write_address(Gf1Register high, Gf1Register low, uint32_t address) {
  const SplitAddress split = split_address(address & card_address_mask);
  gus_write16(high, split.high);
  gus_write16(low, split.low);
}

void write_position(const ChannelState& channel) {
  write_address(Gf1Register::current_high, Gf1Register::current_low,
                channel.sample_start + channel.sample_offset);
}

void write_loop_points(const ChannelState& channel) {
  write_address(Gf1Register::end_high, Gf1Register::end_low,
                channel.sample_start + channel.sample_end);
  write_address(Gf1Register::start_high, Gf1Register::start_low,
                channel.sample_start + channel.loop_start);
}

// The voice_control value that starts the channel's voice. A note before
// the channel's first sample has no sample at all: its voice stays stopped.
uint8_t start_mode(const ChannelState& channel) {
  return channel.sample == 0 ? voice_stopped
                             : static_cast<uint8_t>(channel.voice_mode);
}

// How far the selected voice has got into the channel's previous sample, cut
// to the new sample's last byte. With no previous sample (the channel's first
// sample came without a note) there is nothing to measure: the new sample
// plays from its start.
uint16_t distance_into_previous_sample(const ChannelState& channel) {
  if (channel.previous_sample == 0 ||
      channel.previous_sample > sample_count_max || channel.sample_end == 0) {
    return 0;
  }
  const uint16_t high = gus_read16(Gf1Register::current_high_read);
  const uint16_t low = gus_read16(Gf1Register::current_low_read);
  const uint16_t position =
      static_cast<uint16_t>((high << 7) | ((low >> 9) & 0x7F));
  const uint16_t old_start = static_cast<uint16_t>(
      module.sample_table[channel.previous_sample - 1].dram_address);
  const uint16_t distance = static_cast<uint16_t>(position - old_start);
  return distance >= channel.sample_end
             ? static_cast<uint16_t>(channel.sample_end - 1)
             : distance;
}

void update_position(ChannelState& channel) {
  switch (channel.trigger) {
    case Trigger::note_start:  // the second pass starts the voice
      gus_write8(Gf1Register::voice_control, voice_stopped);
      gus_delay();
      write_position(channel);
      gus_delay();
      if (channel.sample != channel.previous_sample) {
        write_loop_points(channel);
        gus_write8(Gf1Register::voice_control, voice_stopped);
      }
      break;
    case Trigger::sample_change:  // without a note start: go on in the changed
                                  // sample
      if (channel.sample != channel.previous_sample) {
        // The position is read in any case; a sample offset in the same cell
        // wins over it.
        const uint16_t distance = distance_into_previous_sample(channel);
        if (channel.sample_offset == 0) {
          channel.sample_offset = distance;
        }
        write_position(channel);
        gus_delay();
        write_loop_points(channel);
        gus_write8(Gf1Register::voice_control, start_mode(channel));
        gus_delay();
      }
      break;
    case Trigger::none:  // a sample offset alone moves the voice, playing or
                         // not
      if (channel.sample_offset != 0) {
        write_position(channel);
        gus_delay();
      }
      break;
  }
}

}  // namespace

uint16_t card_volume(uint16_t volume) {
  const uint16_t scaled = scale_volume(volume, player_state.master_volume);
  return volume_table[scaled > volume_max_index ? volume_max_index : scaled];
}

void ramp_volume(uint16_t from, uint16_t to) {
  gus_write8(Gf1Register::ramp_control, voice_stopped);
  uint8_t direction = ramp_upwards;
  if (from < to) {
    gus_write16(Gf1Register::ramp_start, from);
    gus_write16(Gf1Register::ramp_end, to);
  } else {
    gus_write16(Gf1Register::ramp_start, to);
    gus_write16(Gf1Register::ramp_end, from);
    direction = ramp_downwards;
  }
  gus_write8(Gf1Register::ramp_control, direction);
}

void fade_restarting_voices() {
  const uint16_t channels = active_channel_count();
  for (uint16_t c = 0; c < channels; ++c) {
    gus_select_voice(static_cast<uint8_t>(c));
    ChannelState& channel = player_state.channels[c];
    if (!is_restarting(channel)) {
      continue;
    }
    const uint16_t current = card_volume(channel.start_volume);
    channel.start_volume = 0;
    ramp_volume(current, volume_table[0]);
  }
}

void update_voices() {
  const uint16_t channels = active_channel_count();
  for (uint16_t c = 0; c < channels; ++c) {
    gus_select_voice(static_cast<uint8_t>(c));
    ChannelState& channel = player_state.channels[c];
    update_position(channel);

    const uint16_t from = card_volume(channel.start_volume);
    const uint16_t to = card_volume(channel.volume);
    if ((from >> 8) == (to >> 8)) {
      // The ramp registers hold only the high byte: a change within it is
      // one direct write.
      gus_write8(Gf1Register::ramp_control, voice_stopped);
      gus_write16(Gf1Register::current_volume, to);
    } else {
      ramp_volume(from, to);
    }
    gus_write16(Gf1Register::frequency_control, channel.frequency);
  }

  for (uint16_t c = 0; c < channels; ++c) {
    gus_select_voice(static_cast<uint8_t>(c));
    ChannelState& channel = player_state.channels[c];
    if (channel.trigger == Trigger::note_start) {
      gus_write8(Gf1Register::voice_control, start_mode(channel));
      gus_delay();
    }
    channel.trigger = Trigger::none;
    channel.sample_offset = 0;
  }
}

}  // namespace player
