// The row sequencer on small songs: the order list, breaks and jumps, speed
// and tempo, the note read and sample change, and what a damaged module can
// bring.
#include <vector>

#include <gtest/gtest.h>

#include "player/gus_tables.h"
#include "player/note_tables.h"
#include "player/player.h"
#include "player/scheduler.h"
#include "player/sequencer.h"
#include "tests/replay/replay_fixture.h"

namespace replay_test {
namespace {

using player::module;
using player::player_state;

class SequencerTest : public ReplayTest {
 protected:
  // Runs `rows` row steps at speed 1 and lists the patterns entered.
  std::vector<uint16_t> entered(int rows) {
    // At speed 1 each step reads a row, so the loop count is a row count.
    player_state.speed = 1;
    std::vector<uint16_t> result;
    uint16_t last_row = 0xFFFF;
    for (int i = 0; i < rows; ++i) {
      step();
      // A row number that does not rise means a new pattern was entered, even when it is the same
      // pattern again (63 to 0). A jump from row 5 to row 12 of another pattern would go unlisted,
      // so the songs used here enter at row 0. The value 0xFFFF marks the first row, which always
      // counts as an entry.
      if (last_row == 0xFFFF || played_row() <= last_row) {
        result.push_back(played_pattern());
      }
      last_row = played_row();
    }
    return result;
  }
};

struct OrderCase {
  const char* name;
  uint8_t song_length;
  uint8_t restart_position;
  std::vector<uint16_t> expected;
};

TEST_F(SequencerTest, OrderListRepeatsFromTheRestartPosition) {
  // Each expected list covers seven patterns of 64 rows. With restart 119 the song plays entries 0
  // to 2, goes to entry 119 (pattern 3), and as entry 120 lies past the song length of 3 it comes
  // back to 119 each time.
  const OrderCase cases[] = {
      {"restart 127 means entry 0", 3, 127, {0, 1, 2, 0, 1, 2, 0}},
      {"restart 1", 3, 1, {0, 1, 2, 1, 2, 1, 2}},
      {"restart 120 means entry 0", 3, 120, {0, 1, 2, 0, 1, 2, 0}},
      {"restart 119 is taken as it is", 3, 119, {0, 1, 2, 3, 3, 3, 3}},
      {"song length 1", 1, 127, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    make_song(4, 4);
    std::vector<uint8_t> orders = {0, 1, 2};
    orders.resize(128, 0);
    orders[119] = 3;
    set_orders(orders, c.restart_position);
    // set_orders has stored the vector's size, 128, as the song length, so the case's own length
    // has to be written after it.
    module.song_length = c.song_length;
    player::set_player_defaults();
    EXPECT_EQ(entered(64 * 7), c.expected);
  }
}

TEST_F(SequencerTest, SongLengthBeyondTheOrderTableRestartsAfterEntry127) {
  make_song(4, 3);
  std::vector<uint8_t> orders(128, 0);
  orders[127] = 2;
  orders[1] = 1;
  set_orders(orders, 1);
  // This too must follow set_orders, which would put the length back to 128.
  module.song_length = 200;  // damaged: the table has 128 entries
  set_cell(0, 0, 0, 0, 0, 0x0B, 127);
  // 0 jumps to entry 127 (pattern 2); the entry after it would be 128: the
  // song restarts at entry 1 (pattern 1), then entry 2 is pattern 0 again.
  EXPECT_EQ(entered(1 + 64 + 64 + 1), (std::vector<uint16_t>{0, 2, 1, 0}));
}

struct JumpCase {
  const char* name;
  uint8_t effect;
  uint8_t param;
  uint16_t pattern;  // entered after row 0 of pattern 0
  uint16_t row;
};

TEST_F(SequencerTest, BreaksAndJumpsEnterTheNextPatternWhereTheyPoint) {
  // The break's parameter is read as two decimal digits, high * 10 + low: 0x32 is row 32, 0x0A is
  // 0 + 10 and 0x5E is 50 + 14 = 64, held at 63. The jump's parameter is an index into the order
  // list, which here has three entries, so 3 is already past the end and restart position 127
  // leads to entry 0.
  const JumpCase cases[] = {
      {"D00", 0x0D, 0x00, 1, 0},
      {"D0A: a low digit above 9 counts", 0x0D, 0x0A, 1, 10},
      {"D32", 0x0D, 0x32, 1, 32},
      {"D63", 0x0D, 0x63, 1, 63},
      {"D64", 0x0D, 0x64, 1, 63},
      {"D99", 0x0D, 0x99, 1, 63},
      {"D5E (row 64) stops at 63", 0x0D, 0x5E, 1, 63},
      {"D5F (row 65) stops at 63", 0x0D, 0x5F, 1, 63},
      {"B02", 0x0B, 0x02, 2, 0},
      {"B00 replays the pattern", 0x0B, 0x00, 0, 0},
      {"B03 at the song's end restarts", 0x0B, 0x03, 0, 0},
      {"BFF beyond the table restarts", 0x0B, 0xFF, 0, 0},
  };
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(c.name);
    make_song(4, 3);
    set_cell(0, 0, 2, 0, 0, c.effect, c.param);
    player_state.speed = 1;
    // The first step reads row 0 with the effect, the second reads the row it leads to. Without
    // the effect that would be row 1 of pattern 0, which no case expects.
    step();
    step();
    EXPECT_EQ(played_pattern(), c.pattern);
    EXPECT_EQ(played_row(), c.row);
  }
}

// Each effect supplies one half of the destination: the break alone would lead to pattern 1, the
// jump alone to row 0. At speed 1 six ticks read rows 0 to 5, and the seventh reads row 12 of
// pattern 2.
TEST_F(SequencerTest, JumpAndBreakInOneRowEnterTheJumpsPatternAtTheBreaksRow) {
  make_song(4, 3);
  set_cell(0, 5, 0, 0, 0, 0x0D, 0x12);
  set_cell(0, 5, 3, 0, 0, 0x0B, 0x02);
  set_cell(0, 5, 1, 1, c2);  // the other channels of the row still play
  set_sample(1, {});
  player_state.speed = 1;
  ticks(7);
  EXPECT_EQ(played_pattern(), 2);
  EXPECT_EQ(played_row(), 12);
  EXPECT_EQ(channel(1).period, c2);
}

TEST_F(SequencerTest, BreakInAnEightChannelModuleEntersAtRow16) {
  make_song(8, 2);
  set_cell(0, 0, 7, 0, 0, 0x0D, 0x16);
  set_cell(1, 16, 7, 1, e2);
  set_sample(1, {});
  player_state.speed = 1;
  step();
  step();
  // One row of eight channels is 32 bytes, and the cursor stands one row past row 16: 2048 + 512 +
  // 32 = 2592.
  EXPECT_EQ(player_state.pattern_cursor, 1u * 8 * 256 + 16 * 32 + 32);
  EXPECT_EQ(channel(7).period, e2);
}

TEST_F(SequencerTest, SpeedAndTempo) {
  const uint32_t default_increment = player::tick_increment_for(50);
  struct Case {
    uint8_t param;
    uint16_t speed;
    // Parameters below 0x20 set the speed, with 0 leaving the default of 6; from 0x20 on they set
    // the tempo, where the ticks per second are param * 2 / 5 rounded down: 32 gives 12, 125 gives
    // 50 and 255 gives 102.
    uint32_t increment;
  } const cases[] = {
      {0x00, 6, default_increment},  {0x01, 1, default_increment},
      {0x1F, 31, default_increment}, {0x20, 6, player::tick_increment_for(12)},
      {0x7D, 6, default_increment},  {0xFF, 6, player::tick_increment_for(102)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.param);
    make_song(4, 1);
    player_state.tick_increment = default_increment;
    set_cell(0, 0, 1, 0, 0, 0x0F, c.param);
    step();
    EXPECT_EQ(player_state.speed, c.speed);
    // The countdown is loaded with the speed that this same row has just set.
    EXPECT_EQ(player_state.tick_countdown, c.speed);
    EXPECT_EQ(player_state.tick_increment, c.increment);
  }
}

TEST_F(SequencerTest, NewSpeedGovernsTheRowThatSetsIt) {
  make_song(4, 1);
  // Speed 3 has to hold for row 0 itself: steps 1 to 3 belong to it and step 4 reads row 1. Under
  // the default speed of 6, row 1 would come only at step 7.
  set_cell(0, 0, 0, 0, 0, 0x0F, 0x03);
  set_cell(0, 1, 0, 0, 0, 0x0F, 0x01);
  step();  // row 0
  step();
  step();
  EXPECT_EQ(played_row(), 0);
  step();  // row 1, F01: every tick reads a row from here on
  EXPECT_EQ(played_row(), 1);
  step();
  EXPECT_EQ(played_row(), 2);
  step();
  EXPECT_EQ(played_row(), 3);
}

struct NoteCase {
  const char* name;
  uint16_t cell_period;
  uint16_t finetune_byte;
  uint16_t period;
};

TEST_F(SequencerTest, NoteSnapsToTheSamplesFinetuneRow) {
  // The cell's period is matched to a note in the finetune 0 row, and the sample's row then gives
  // the period to play. So 428 is C-2 and becomes 453 at finetune -8. Periods outside the table go
  // to its nearest end: 1 to 113, 4095 to 856.
  const NoteCase cases[] = {
      {"C-2", 428, 0, 428},
      {"118 snaps to 120", 118, 0, 120},
      {"118 at finetune +1", 118, 1, 119},
      {"1 is B-3", 1, 0, 113},
      {"428 at finetune -8", 428, 8, 453},
      {"907 at finetune -8 is its C-1", 907, 8, 907},
      {"4095 (damaged) counts as C-1", 4095, 0, 856},
      {"finetune byte 0x1F (damaged) uses row 15", 428, 0x1F, 431},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.name);
    make_song(4, 1);
    set_sample(1, {.finetune = c.finetune_byte});
    set_cell(0, 0, 0, 1, c.cell_period);
    step();
    EXPECT_EQ(channel(0).period, c.period);
    EXPECT_EQ(channel(0).porta_target, c.period);
    EXPECT_EQ(channel(0).frequency, player::frequency_table[c.period]);
    EXPECT_EQ(channel(0).trigger, player::Trigger::note_start);
  }
}

TEST_F(SequencerTest, SampleChangeTakesTheRecord) {
  make_song(4, 1);
  set_sample(1, {.dram_address = 0x12345, .length = 1000, .volume = 64, .finetune = 3});
  set_sample(
      2,
      {.dram_address = 0x400, .length = 1000, .volume = 20, .loop_start = 100, .loop_length = 300});
  // This loop would end at 902, inside the sample, so its length of 2 is the one reason to play it
  // once.
  set_sample(3, {.length = 1000, .loop_start = 900, .loop_length = 2});
  set_cell(0, 0, 0, 1, 0);
  set_cell(0, 0, 1, 2, 0);
  set_cell(0, 0, 2, 3, 0);
  set_cell(0, 1, 0, 2, 0);
  step();

  // This is a reference into player_state, so the row 0 values have to be checked before the later
  // ticks change them.
  const player::ChannelState& plain = channel(0);
  EXPECT_EQ(plain.sample, 1);
  EXPECT_EQ(plain.previous_sample, 0);
  EXPECT_EQ(plain.volume, 63);  // volume byte 64 plays at 63
  EXPECT_EQ(plain.trigger, player::Trigger::sample_change);
  EXPECT_EQ(plain.sample_start, 0x12345u);
  EXPECT_EQ(plain.finetune_row, 3);
  EXPECT_EQ(plain.sample_end, 1000);
  EXPECT_EQ(plain.voice_mode, player::VoiceMode::play_once);
  EXPECT_EQ(plain.period, 0);  // no note: nothing starts

  const player::ChannelState& looped = channel(1);
  EXPECT_EQ(looped.voice_mode, player::VoiceMode::loop);
  EXPECT_EQ(looped.sample_end, 400);  // the loop's end
  EXPECT_EQ(looped.loop_start, 100);
  EXPECT_EQ(looped.volume, 20);

  EXPECT_EQ(channel(2).voice_mode, player::VoiceMode::play_once);  // loop of 2 bytes: none
  EXPECT_EQ(channel(2).sample_end, 1000);

  // Five ticks finish row 0 at speed 6, and the sixth reads row 1 with its change to sample 2.
  ticks(6);
  EXPECT_EQ(channel(0).previous_sample, 1);
  EXPECT_EQ(channel(0).sample, 2);
}

TEST_F(SequencerTest, DamagedSampleNumbersAndLoopsStayInsideTheTables) {
  make_song(4, 1);
  set_sample(1, {.volume = 30});
  // 60000 + 5636 is 65636, which in 16 bits wraps to 100, exactly the sample's length; a check on
  // a 16-bit sum would accept this loop.
  set_sample(4, {.length = 100, .loop_start = 60000, .loop_length = 5636});  // loop behind the end
  set_cell(0, 0, 0, 1, c2);
  set_cell(0, 1, 0, 0x28, e2);  // sample 40: no such sample; the note plays on sample 1
  set_cell(0, 0, 1, 4, c2);
  step();
  EXPECT_EQ(channel(1).voice_mode, player::VoiceMode::play_once);
  EXPECT_EQ(channel(1).sample_end, 100);
  ticks(6);
  EXPECT_EQ(channel(0).sample, 1);
  EXPECT_EQ(channel(0).volume, 30);
  EXPECT_EQ(channel(0).period, e2);
}

TEST_F(SequencerTest, EmptyCellChangesOnlyTheRowFields) {
  make_song(4, 1);
  set_sample(1, {});
  set_cell(0, 0, 0, 1, c2, 0x04, 0x44);
  player_state.speed = 3;
  ticks(3);  // row 0 and two vibrato ticks
  // A copy, taken before row 1 is read: the fields not set below must come through the empty cell
  // unchanged, the bent frequency among them.
  player::ChannelState expected = channel(0);
  step();  // row 1: four zero bytes
  expected.start_volume = expected.volume;
  expected.arpeggio_index = 0;
  expected.effect = 0;
  expected.effect_param = 0;
  expected.arpeggio_periods[0] = c2;
  expected.arpeggio_periods[1] = c2;
  expected.arpeggio_periods[2] = c2;
  expected.row_tick = 0;
  EXPECT_EQ(differences(expected, channel(0)), "");
  EXPECT_NE(channel(0).frequency, player::frequency_table[c2]);  // the vibrato's last pitch
}

TEST_F(SequencerTest, EffectFrom7OnTakesBackTheVibratosPitch) {
  struct Case {
    uint8_t effect;
    uint8_t param;
    // Among the effects from 7 on, EC and ED are the exceptions that keep the bent pitch.
    bool back_to_period;
  } const cases[] = {
      {0x00, 0x00, false}, {0x06, 0x00, false}, {0x07, 0x00, true},  {0x0C, 0x20, true},
      {0x0E, 0xA1, true},  {0x0E, 0xC3, false}, {0x0E, 0xD3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.effect} << " " << int{c.param});
    make_song(4, 1);
    set_sample(1, {});
    player_state.speed = 2;
    set_cell(0, 0, 0, 1, c2, 0x04, 0x48);
    set_cell(0, 1, 0, 0, 0, c.effect, c.param);
    ticks(2);
    const uint16_t bent = channel(0).frequency;
    // If the vibrato had not moved the pitch, both outcomes below would be the same number and the
    // case would prove nothing.
    ASSERT_NE(bent, player::frequency_table[c2]);
    step();
    EXPECT_EQ(channel(0).frequency, c.back_to_period ? player::frequency_table[c2] : bent);
  }
}

TEST_F(SequencerTest, TonePortamentoNoteSetsOnlyItsTarget) {
  for (uint8_t effect : {uint8_t{3}, uint8_t{5}}) {
    SCOPED_TRACE(int{effect});
    make_song(4, 1);
    set_sample(1, {});
    set_cell(0, 0, 0, 1, c2);
    set_cell(0, 1, 0, 0, g2, effect, 0x00);
    // Six ticks complete row 0 at the default speed, so the step after them reads row 1 and
    // nothing more.
    ticks(6);
    step();
    EXPECT_EQ(channel(0).porta_target, g2);
    EXPECT_EQ(channel(0).period, c2);
    EXPECT_EQ(channel(0).trigger, player::Trigger::none);
  }
}

TEST_F(SequencerTest, OrdersPastThePatternMemoryReadAsEmptyRows) {
  make_song(4, 1);
  // Pattern 9 would start at byte 9 * 1024 = 9216, while only 1024 bytes are allocated.
  set_orders({0, 9}, 127);  // pattern 9 was never loaded
  set_sample(1, {});
  set_cell(0, 63, 0, 1, c2);
  player_state.speed = 1;
  // 64 rows of pattern 0, whose last one sets the note, then ten rows of pattern 9 that must leave
  // it alone.
  ticks(64 + 10);
  EXPECT_EQ(channel(0).period, c2);
  EXPECT_EQ(channel(0).sample, 1);

  module.pattern_memory_allocated = false;  // a load that found no memory
  // With no bytes at all, pattern 0 lies past the end as well.
  module.pattern_bytes = 0;
  ticks(200);
  EXPECT_EQ(channel(0).period, c2);
}

TEST_F(SequencerTest, NoteDelayHoldsTheNoteEvenWithASampleNumber) {
  make_song(4, 1);
  set_sample(1, {.volume = 50});
  set_sample(2, {.volume = 10});
  set_cell(0, 0, 0, 1, c2);
  set_cell(0, 1, 0, 2, g2, 0x0E, 0xD2);
  ticks(6);
  step();
  EXPECT_EQ(channel(0).trigger, player::Trigger::none);
  EXPECT_EQ(channel(0).volume, 10);  // the playing note takes the new volume at once
  EXPECT_EQ(channel(0).period, c2);
  // The held note's period already stands in porta_target, while period keeps the note that is
  // sounding.
  EXPECT_EQ(channel(0).porta_target, g2);
}

}  // namespace
}  // namespace replay_test
