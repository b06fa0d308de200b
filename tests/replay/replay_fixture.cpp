/*
 * Builds a small song in memory on a machine made afresh for each test, and lets the test write
 * cells, sample records and orders and then run the player tick by tick. The song lives in the
 * player's globals, module and player_state; make_song clears both, so it has to come before the
 * other setters. The outcome is read straight from player_state, or through played_pattern and
 * played_row, which work it out from the pattern cursor.
 */
#include "tests/replay/replay_fixture.h"

#include <algorithm>
#include <sstream>

#include "platform/dos.h"
#include "platform/far_ptr.h"
#include "platform/installed_machine.h"
#include "platform/machine/machine.h"
#include "player/gus_tables.h"
#include "player/player.h"
#include "player/scheduler.h"
#include "tests/support/program_state.h"

namespace replay_test {

// installer is built from pc, so pc has to be declared first; destruction runs in reverse, and the
// installer is gone before its machine.
struct ReplayTest::Machine {
  machine::Machine pc;
  machine::Installer installer{pc};
};

ReplayTest::ReplayTest() : machine_(std::make_unique<Machine>()) {
  test_support::reset_program_state();
  // The program's own block as the start-up leaves it, so that DOS has room
  // for the pattern memory.
  platform::dos::resize_memory(platform::dos::own_block(), 0x2000);
  // The card reset and set up as at start-up (a GF1 in reset keeps no voice
  // registers); this also builds frequency_table.
  player::gus_init();
  make_song(4, 1);
}

ReplayTest::~ReplayTest() = default;

machine::Machine& ReplayTest::pc() { return machine_->pc; }

void ReplayTest::make_song(uint16_t channels, uint16_t patterns) {
  using player::module;
  using player::player_state;
  // The constructor has made a song already and tests make more in a loop, so the earlier block
  // goes back to DOS before the module record holding its segment is cleared.
  if (module.pattern_memory_allocated) {
    platform::dos::free_memory(module.pattern_memory.segment);
  }
  channels_ = channels;
  player_state = player::PlayerState{};
  player::set_player_defaults();
  player_state.channel_count = channels;
  player_state.master_volume = channels == 8 ? 32 : (channels == 6 ? 48 : 64);
  player_state.tick_increment = player::tick_increment_for(player::default_tick_rate);

  module = player::ModuleData{};
  // 64 rows of 4 bytes make 256 per channel: one pattern of four channels takes 1024 bytes,
  // requested from DOS as 64 paragraphs of 16.
  const uint32_t bytes = uint32_t{patterns} * channels * 256;
  const platform::dos::MemoryResult block =
      platform::dos::allocate_memory(static_cast<uint16_t>(bytes / 16));
  ASSERT_TRUE(block.ok);
  module.pattern_memory = platform::FarPtr{block.value, 0};
  module.pattern_memory_allocated = true;
  module.pattern_bytes = bytes;
  // far_fill is given a 16-bit count, which could not hold 65536, so the fill goes in pieces of at
  // most 32 KB.
  for (uint32_t done = 0; done < bytes; done += 0x8000) {
    const uint32_t piece = bytes - done < 0x8000 ? bytes - done : 0x8000;
    platform::far_fill(platform::far_at(module.pattern_memory, done), 0,
                       static_cast<uint16_t>(piece));
  }
  std::vector<uint8_t> orders(patterns);
  for (uint16_t k = 0; k < patterns; ++k) {
    orders[k] = static_cast<uint8_t>(k);
  }
  set_orders(orders, 127);
}

void ReplayTest::set_orders(std::vector<uint8_t> orders, uint8_t restart_position) {
  std::fill(std::begin(player::module.order_table), std::end(player::module.order_table), 0);
  // Entries past the table's 128 are dropped here, while song_length below still takes the
  // vector's size, cut to 8 bits.
  std::copy(orders.begin(), orders.begin() + std::min<size_t>(orders.size(), 128),
            player::module.order_table);
  player::module.song_length = static_cast<uint8_t>(orders.size());
  player::module.restart_position = restart_position;
}

void ReplayTest::set_sample(uint16_t number, const SampleRecord& record) {
  // Sample numbers count from 1 as in a cell, so sample 1 goes to entry 0; number must not be 0.
  player::module.sample_table[number - 1] =
      player::SampleInfo{record.dram_address, record.length,     record.volume,
                         record.finetune,     record.loop_start, record.loop_length};
}

void ReplayTest::set_cell(uint16_t pattern, uint16_t row, uint16_t channel, uint16_t sample,
                          uint16_t period, uint8_t effect, uint8_t param) {
  // Pattern 1, row 16, channel 7 of eight gives (64 + 16) * 32 + 28 = 2588. The offset is not
  // checked against pattern_bytes.
  const uint32_t offset = (uint32_t{pattern} * 64 + row) * channels_ * 4 + channel * 4u;
  // The sample number is split over two bytes: sample 0x28 with period 339 (0x153) gives 0x21,
  // 0x53, and 0x80 plus the effect.
  const uint8_t bytes[4] = {
      static_cast<uint8_t>((sample & 0xF0) | ((period >> 8) & 0x0F)),
      static_cast<uint8_t>(period & 0xFF),
      static_cast<uint8_t>(((sample & 0x0F) << 4) | (effect & 0x0F)),
      param,
  };
  for (uint32_t i = 0; i < 4; ++i) {
    platform::far_write8(platform::far_at(player::module.pattern_memory, offset + i), bytes[i]);
  }
}

void ReplayTest::step() { player::run_tick(); }

void ReplayTest::finish_tick() {
  player::fade_restarting_voices();
  player::update_voices();
}

void ReplayTest::tick() {
  step();
  finish_tick();
}

void ReplayTest::ticks(int count) {
  for (int i = 0; i < count; ++i) {
    tick();
  }
}

uint16_t ReplayTest::played_pattern() const {
  // The cursor already stands behind the row just read, so one row is taken off first; this needs
  // a row step to have run. With eight channels, cursor 2592 less 32 is 2560: pattern 1 (2048
  // bytes each), and the remaining 512 bytes make row 16.
  const uint32_t row_bytes = channels_ * 4u;
  return static_cast<uint16_t>((player::player_state.pattern_cursor - row_bytes) /
                               (row_bytes * 64));
}

uint16_t ReplayTest::played_row() const {
  const uint32_t row_bytes = channels_ * 4u;
  return static_cast<uint16_t>(
      ((player::player_state.pattern_cursor - row_bytes) % (row_bytes * 64)) / row_bytes);
}

std::string differences(const player::ChannelState& expected, const player::ChannelState& actual) {
  std::ostringstream out;
  auto field = [&](const char* name, uint32_t a, uint32_t b) {
    if (a != b) {
      out << name << ": expected " << a << ", is " << b << "; ";
    }
  };
  field("sample_start", expected.sample_start, actual.sample_start);
  field("frequency", expected.frequency, actual.frequency);
  field("volume", expected.volume, actual.volume);
  field("start_volume", expected.start_volume, actual.start_volume);
  field("finetune_row", expected.finetune_row, actual.finetune_row);
  field("loop_start", expected.loop_start, actual.loop_start);
  field("loop_length", expected.loop_length, actual.loop_length);
  field("sample_end", expected.sample_end, actual.sample_end);
  field("period", expected.period, actual.period);
  field("effect", expected.effect, actual.effect);
  field("effect_param", expected.effect_param, actual.effect_param);
  field("vibrato_position", expected.vibrato_position, actual.vibrato_position);
  field("vibrato_depth", expected.vibrato_depth, actual.vibrato_depth);
  field("vibrato_speed", expected.vibrato_speed, actual.vibrato_speed);
  field("porta_target", expected.porta_target, actual.porta_target);
  field("porta_speed", expected.porta_speed, actual.porta_speed);
  field("row_tick", expected.row_tick, actual.row_tick);
  field("sample", expected.sample, actual.sample);
  field("previous_sample", expected.previous_sample, actual.previous_sample);
  for (int i = 0; i < 3; ++i) {
    field("arpeggio_periods", expected.arpeggio_periods[i], actual.arpeggio_periods[i]);
  }
  field("arpeggio_index", expected.arpeggio_index, actual.arpeggio_index);
  field("trigger", static_cast<uint32_t>(expected.trigger), static_cast<uint32_t>(actual.trigger));
  field("voice_mode", static_cast<uint32_t>(expected.voice_mode),
        static_cast<uint32_t>(actual.voice_mode));
  field("sample_offset", expected.sample_offset, actual.sample_offset);
  return out.str();
}

}  // namespace replay_test
