// The effects through the sequencer, tick by tick: the figures of the
// arpeggio, vibrato and portamentos, the tick-counting E effects, the volume
// effects and the sample offset.
#include <vector>

#include <gtest/gtest.h>

#include "player/gus_tables.h"
#include "player/player.h"
#include "tests/replay/replay_fixture.h"

namespace replay_test {
namespace {

using player::frequency_table;
using player::player_state;

// start() plays the row tick itself, so a trace() after it begins with the second tick of row 0.
// Tests that build their own song and call trace() at once get the row tick as the first value.
class EffectsTest : public ReplayTest {
 protected:
  // One channel, sample 1 (finetune `finetune`), note `period` with the
  // effect on row 0; row 1 holds `next` on channel 0 when given.
  void start(uint16_t period, uint8_t effect, uint8_t param, uint16_t speed = 6,
             uint16_t finetune = 0) {
    make_song(4, 1);
    set_sample(1, {.length = 4000, .finetune = finetune});
    set_cell(0, 0, 0, 1, period, effect, param);
    player_state.speed = speed;
    tick();
  }

  // Runs `count` ticks and lists what `field` holds after each.
  template <typename F>
  std::vector<uint16_t> trace(int count, F field) {
    std::vector<uint16_t> values;
    for (int i = 0; i < count; ++i) {
      // The field is read between the two halves of the tick, as step() leaves it and before
      // finish_tick() runs.
      step();
      values.push_back(field(channel(0)));
      finish_tick();
    }
    return values;
  }

  static uint16_t frequency(const player::ChannelState& c) { return c.frequency; }
  static uint16_t period(const player::ChannelState& c) { return c.period; }
  static uint16_t volume(const player::ChannelState& c) { return c.volume; }
  static uint16_t trigger(const player::ChannelState& c) {
    return static_cast<uint16_t>(c.trigger);
  }
};

// The table is indexed by the period itself, so expected frequencies can be written as the periods
// they come from.
std::vector<uint16_t> frequencies(std::initializer_list<uint16_t> periods) {
  std::vector<uint16_t> values;
  for (uint16_t p : periods) {
    values.push_back(frequency_table[p]);
  }
  return values;
}

// 0x47 adds 4 and then 7 semitones: from 428 that is 339 and 285. The row tick plays the base
// note, so the trace opens with the +4 step and comes back to 428 on the third tick.
TEST_F(EffectsTest, ArpeggioCyclesBaseXY) {
  start(c2, 0x00, 0x47);
  EXPECT_EQ(channel(0).frequency, frequency_table[c2]);
  EXPECT_EQ(trace(5, frequency), frequencies({339, 285, 428, 339, 285}));
}

TEST_F(EffectsTest, ArpeggioStopsAtB3AndCountsLowNegativeFinetuneNotesAsC1) {
  start(120, 0x00, 0xF1);  // A#3: +15 passes B-3
  EXPECT_EQ(trace(3, frequency), frequencies({113, 113, 120}));
  // x is 0 and y is 12, so the first tick repeats the base and the second is an octave up in the
  // same finetune row, 453.
  start(907, 0x00, 0x0C, 6, 8);  // C-1 at finetune -8 lies above 856
  EXPECT_EQ(trace(3, frequency), frequencies({907, 453, 907}));
}

TEST_F(EffectsTest, VibratoBendsAroundThePeriod) {
  // Speed nibble 4 moves the position by 16 a tick, giving 80 after five ticks and 128 after
  // eight. A row of 16 ticks keeps all eight inside row 0.
  start(c2, 0x04, 0x4F, 16);
  const std::vector<uint16_t> bent = trace(5, frequency);
  EXPECT_EQ(bent[0], frequency_table[417]);  // position 16: (98 x 15) >> 7 = 11
  // The bend goes into the frequency alone; the stored period stays at the note, so bends do not
  // add up from tick to tick.
  EXPECT_EQ(channel(0).period, c2);
  EXPECT_EQ(channel(0).vibrato_position, 80);
  // Past position 128 the period is raised.
  trace(3, frequency);
  EXPECT_EQ(channel(0).vibrato_position, 128);
  EXPECT_EQ(channel(0).frequency, frequency_table[c2]);  // table entry 0
}

TEST_F(EffectsTest, VibratoRemembersEachNibble) {
  make_song(4, 1);
  set_sample(1, {});
  set_cell(0, 0, 0, 1, c2, 0x04, 0xA3);
  set_cell(0, 1, 0, 0, 0, 0x04, 0x05);
  set_cell(0, 2, 0, 0, 0, 0x04, 0x80);
  // One tick a row makes each step read a new cell. A zero nibble is filled from memory: 05 after
  // A3 becomes A5, and 80 after that becomes 85.
  player_state.speed = 1;
  const uint8_t expected[] = {0xA3, 0xA5, 0x85};
  for (uint8_t param : expected) {
    step();
    EXPECT_EQ(channel(0).effect_param, param);
    finish_tick();
  }
  // The speed is kept in its high-nibble place, the depth as a plain number.
  EXPECT_EQ(channel(0).vibrato_speed, 0x80);
  EXPECT_EQ(channel(0).vibrato_depth, 5);
}

TEST_F(EffectsTest, VibratoStaysInsideTheFinetuneRow) {
  start(113, 0x04, 0xFF);  // B-3, depth 15: the bend up is cut at 113
  EXPECT_EQ(trace(1, frequency), frequencies({113}));
}

struct SlideCase {
  const char* name;
  uint16_t period;
  uint16_t finetune;
  uint8_t effect;
  uint8_t param;
  std::vector<uint16_t> periods;
};

// Cell periods are given at finetune 0 and moved to the sample's row when the note starts: at
// finetune -8, 808 becomes 856, so two steps of 32 give 888 and then 907, the cut of 920. Likewise
// 120 becomes 127 there. The 1FF case would pass below zero in one step and must still end at 113.
TEST_F(EffectsTest, PortamentosStopAtTheRowsBounds) {
  const SlideCase cases[] = {
      {"1 up", c2, 0, 0x01, 0x10, {412, 396, 380}},
      {"1 up stops at 113", 120, 0, 0x01, 0x05, {115, 113, 113}},
      {"1FF from 120 stops at 113", 120, 0, 0x01, 0xFF, {113, 113, 113}},
      {"2 down stops at 856", 808, 0, 0x02, 0x20, {840, 856, 856}},
      {"2 at finetune -8 stops at 907", 808, 8, 0x02, 0x20, {888, 907, 907}},
      {"1 at finetune -8 stops at 120", 120, 8, 0x01, 0x04, {123, 120, 120}},
  };
  for (const SlideCase& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.period, c.effect, c.param, 6, c.finetune);
    EXPECT_EQ(trace(3, period), c.periods);
    EXPECT_EQ(channel(0).frequency, frequency_table[c.periods.back()]);
  }
}

TEST_F(EffectsTest, FinePortamentoActsOnceOnTheRowTick) {
  make_song(4, 1);
  set_sample(1, {});
  set_cell(0, 0, 0, 1, c2);
  set_cell(0, 1, 0, 0, 0, 0x0E, 0x12);
  set_cell(0, 2, 0, 0, 0, 0x0E, 0x2F);
  // Plays out row 0, so that the next step() is the row tick of row 1. E12 then takes 2 off 428,
  // and E2F on row 2 adds 15 to 426.
  ticks(6);
  step();
  EXPECT_EQ(channel(0).period, 426);
  EXPECT_EQ(channel(0).frequency, frequency_table[426]);
  finish_tick();
  EXPECT_EQ(trace(5, period), (std::vector<uint16_t>(5, 426)));
  step();
  EXPECT_EQ(channel(0).period, 441);
}

TEST_F(EffectsTest, TonePortamentoGlidesAndRemembersItsSpeed) {
  make_song(4, 1);
  set_sample(1, {});
  set_cell(0, 0, 0, 1, c2);
  // With effect 3 the note is only a target: the row tick still shows 428, then each tick takes
  // off 5, and the last step, to 403, is cut to 404.
  set_cell(0, 1, 0, 0, 404, 0x03, 0x05);
  set_cell(0, 2, 0, 0, 0, 0x03, 0x00);
  set_cell(0, 3, 0, 0, 0, 0x05, 0x00);  // with a volume slide of 0
  set_cell(0, 4, 0, 0, 480, 0x03, 0xFF);
  ticks(6);
  EXPECT_EQ(trace(6, period), (std::vector<uint16_t>{c2, 423, 418, 413, 408, 404}));
  EXPECT_EQ(trace(6, period), (std::vector<uint16_t>(6, 404)));
  // Row 4: downwards in pitch, one step past the target is cut to it.
  trace(6, period);
  EXPECT_EQ(trace(2, period), (std::vector<uint16_t>{404, 480}));
  EXPECT_EQ(channel(0).frequency, frequency_table[480]);
}

// Row 1 has five gliding ticks and ends at 455, short of the target 428. Row 2 has neither note
// nor speed, so both must be remembered for the glide to go on; its row tick does not move the
// period.
TEST_F(EffectsTest, TonePortamentoSecondRowGlidesAtTheRememberedSpeed) {
  make_song(4, 1);
  set_sample(1, {});
  set_cell(0, 0, 0, 1, 480);
  set_cell(0, 1, 0, 0, c2, 0x03, 0x05);
  set_cell(0, 2, 0, 0, 0, 0x03, 0x00);
  ticks(6);
  EXPECT_EQ(trace(6, period), (std::vector<uint16_t>{480, 475, 470, 465, 460, 455}));
  EXPECT_EQ(trace(6, period), (std::vector<uint16_t>{455, 450, 445, 440, 435, 430}));
}

struct TickCase {
  const char* name;
  uint8_t param;
  uint16_t speed;
  std::vector<uint16_t> triggers;  // after the row tick and each later tick: 2 note start, 0 none
};

// E9x starts the note again on ticks divisible by x, so speed 7 is needed to see tick 6. EDx holds
// the note back until tick x; at speed 3 the ticks run from 0 to 2 and ED3 finds none.
TEST_F(EffectsTest, RetriggerAndNoteDelayFireOnTheirTicks) {
  const TickCase cases[] = {
      {"E93 at speed 7", 0x93, 7, {2, 0, 0, 2, 0, 0, 2}},
      {"E90 does nothing", 0x90, 4, {2, 0, 0, 0}},
      {"ED2", 0xD2, 4, {0, 0, 2, 0}},
      {"ED3 at speed 3 never starts", 0xD3, 3, {0, 0, 0}},
      {"ED0 plays at once", 0xD0, 3, {2, 0, 0}},
  };
  for (const TickCase& c : cases) {
    SCOPED_TRACE(c.name);
    make_song(4, 1);
    set_sample(1, {});
    set_cell(0, 0, 0, 1, c2, 0x0E, c.param);
    player_state.speed = c.speed;
    EXPECT_EQ(trace(c.speed, trigger), c.triggers);
  }
}

TEST_F(EffectsTest, NoteDelayWithoutANoteStartsTheLastNoteRead) {
  make_song(4, 1);
  set_sample(1, {});
  set_cell(0, 0, 0, 1, c2, 0x03, 0x00);  // read, not started
  set_cell(0, 1, 0, 0, 0, 0x0E, 0xD2);
  ticks(6);
  EXPECT_EQ(channel(0).period, 0);
  step();
  finish_tick();
  step();
  finish_tick();
  // The third step of row 1 is tick 2, the one ED2 waits for.
  step();
  EXPECT_EQ(channel(0).trigger, player::Trigger::note_start);
  EXPECT_EQ(channel(0).period, c2);
  EXPECT_EQ(channel(0).frequency, frequency_table[c2]);
}

TEST_F(EffectsTest, NoteCutOnItsTick) {
  start(c2, 0x0E, 0xC2);
  EXPECT_EQ(trace(3, frequency), (std::vector<uint16_t>{frequency_table[c2], 0, 0}));
  // The cut clears the period as well as the frequency.
  EXPECT_EQ(channel(0).period, 0);
  start(c2, 0x0E, 0xC0);  // row_tick is never 0 on a later tick
  EXPECT_EQ(trace(5, period), (std::vector<uint16_t>(5, c2)));
}

struct VolumeCase {
  const char* name;
  uint8_t effect;
  uint8_t param;
  uint16_t start;                 // the sample's volume
  std::vector<uint16_t> volumes;  // after the row tick and two later ticks
};

// A23 only slides up, but 523 and 623 lower the volume by 1 a tick, which is +2 and -3 together.
// The slides leave the row tick alone, while C, EA and EB act on it and then hold. The top is 63,
// so C40, which asks for 64, is cut as well.
TEST_F(EffectsTest, VolumeEffectsStayWithin0To63) {
  const VolumeCase cases[] = {
      {"A23: up wins", 0x0A, 0x23, 40, {40, 42, 44}},
      {"A03", 0x0A, 0x03, 40, {40, 37, 34}},
      {"A0F floors at 0", 0x0A, 0x0F, 20, {20, 5, 0}},
      {"AF0 caps at 63", 0x0A, 0xF0, 40, {40, 55, 63}},
      {"523", 0x05, 0x23, 40, {40, 39, 38}},
      {"623", 0x06, 0x23, 40, {40, 39, 38}},
      {"C40", 0x0C, 0x40, 10, {63, 63, 63}},
      {"C7F", 0x0C, 0x7F, 10, {63, 63, 63}},
      {"C20", 0x0C, 0x20, 10, {32, 32, 32}},
      {"EA5", 0x0E, 0xA5, 60, {63, 63, 63}},
      {"EB5", 0x0E, 0xB5, 3, {0, 0, 0}},
  };
  for (const VolumeCase& c : cases) {
    SCOPED_TRACE(c.name);
    make_song(4, 1);
    set_sample(1, {.volume = c.start});
    set_cell(0, 0, 0, 1, c2, c.effect, c.param);
    EXPECT_EQ(trace(3, volume), c.volumes);
  }
}

// The parameter counts 256-byte pages, and an offset past the end becomes the last byte: 0x10 asks
// for 4096 of 4000 bytes and gets 3999. An empty sample has no last byte, so its offset must be 0,
// not length - 1.
TEST_F(EffectsTest, SampleOffsetIsCutToTheSample) {
  struct Case {
    uint16_t length;
    uint8_t param;
    uint16_t offset;
  } const cases[] = {
      {4000, 0x02, 512}, {4000, 0x0F, 3840}, {4000, 0x10, 3999},
      {1000, 0x04, 999}, {4000, 0x00, 0},    {0, 0x04, 0},  // no data: no position but the start
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " " << int{c.param});
    make_song(4, 1);
    set_sample(1, {.length = c.length});
    set_cell(0, 0, 0, 1, c2, 0x09, c.param);
    step();
    EXPECT_EQ(channel(0).sample_offset, c.offset);
  }
}

}  // namespace
}  // namespace replay_test
