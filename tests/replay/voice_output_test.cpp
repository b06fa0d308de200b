// The voice output's card traffic, access by access: the note start through
// the timer interrupt (fade on the 4th interrupt after the tick, update on the
// 5th), and the other cases of the update step called directly.
#include <algorithm>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "player/gus.h"
#include "player/gus_tables.h"
#include "player/player.h"
#include "player/voice_output.h"
#include "tests/replay/port_trace.h"
#include "tests/replay/replay_fixture.h"

namespace replay_test {
namespace {

using player::Gf1Register;
using player::player_state;
using player::volume_table;

// The level the fade ramps a voice down to before it is moved or restarted; the update step's ramp
// then climbs from here to the new volume.
constexpr uint16_t silent = 0x4E20;

class VoiceOutputTest : public ReplayTest {
 protected:
  // Puts channel `c` in the state of a note of sample `number` playing at
  // `volume`, as the tick before left it.
  void playing(uint16_t c, uint16_t number, uint16_t volume) {
    // Only the channel's state is set; the card's voice keeps whatever position it has, so a case
    // that depends on it calls place_voice as well.
    player::ChannelState& ch = channel(c);
    // Sample numbers count from 1, the table from 0. The address and length are copied out here,
    // so set_sample has to come before this call.
    const player::SampleInfo& info = player::module.sample_table[number - 1];
    // With both fields equal, a cell naming this sample again counts as the same sample, and one
    // naming another counts as a change.
    ch.sample = ch.previous_sample = number;
    ch.sample_start = info.dram_address;
    ch.sample_end = info.length;
    // Equal start and current volumes mean that no volume change is pending until the next row
    // makes one.
    ch.volume = ch.start_volume = volume;
    ch.period = c2;
    ch.frequency = player::frequency_table[c2];
  }

  // What the update step writes for a channel whose volume goes from `from`
  // to `to` (channel volumes) with nothing else happening.
  static Traffic& volume_and_frequency(Traffic& t, uint16_t from, uint16_t to, uint16_t frequency) {
    const uint16_t a = volume_table[from];
    const uint16_t b = volume_table[to];
    // Two levels with the same high byte are too close for a ramp, so the new one is written
    // directly. That also covers an unchanged volume, such as 0 to 0 on an idle channel. The table
    // is indexed with unscaled volumes, which fits a master volume of 64.
    if ((a >> 8) == (b >> 8)) {
      t.write8(Gf1Register::ramp_control, 0x03).write16(Gf1Register::current_volume, b);
    } else {
      t.ramp(a, b);
    }
    return t.write16(Gf1Register::frequency_control, frequency);
  }

  // Sets the selected voice's play position on the card.
  static void place_voice(uint8_t voice, uint32_t address) {
    const player::SplitAddress split = player::split_address(address);
    // The position registers belong to whichever voice is selected, so the selection has to come
    // first.
    player::gus_select_voice(voice);
    player::gus_write16(Gf1Register::current_high, split.high);
    player::gus_write16(Gf1Register::current_low, split.low);
  }
};

TEST_F(VoiceOutputTest, NoteStartWithANewSampleThroughTheTimerInterrupt) {
  make_song(4, 1);
  set_sample(1, {.dram_address = 0x1000, .length = 3000, .volume = 30});
  // The loop covers bytes 1000 to 5000 of 6000, so the end address expected below is start + 5000
  // and not the sample's full length.
  set_sample(2, {.dram_address = 0x23456,
                 .length = 6000,
                 .volume = 50,
                 .loop_start = 1000,
                 .loop_length = 4000});
  set_cell(0, 0, 1, 1, c2);
  set_cell(0, 1, 1, 2, e2);
  player::start_player();
  // At speed 1 each tick begins a new row, so the second tick already plays row 1, whose note
  // changes both sample and pitch.
  player_state.speed = 1;

  // Every card access of the interrupts, with the scheduler's phase and the
  // interrupt's number.
  struct Seen {
    uint16_t phase;
    uint64_t interrupt;
    std::string line;
  };
  std::vector<Seen> seen;
  uint64_t first_tick = 0;  // interrupt number seen at the EOI after the row-1 tick
  int ticks_seen = 0;
  pc().set_port_observer([&](const machine::PortAccess& access) {
    // Writing port 0x20 is the end-of-interrupt command to the interrupt controller. Seen with
    // phase 0, it marks that a tick has just been done; the second one is row 1's.
    if (access.port == 0x20 && access.output && player_state.phase == 0) {
      if (++ticks_seen == 2) {
        first_tick = access.timer_interrupts;
      }
    }
    // Recording runs only while the count stands at 2, which leaves out the start-up traffic and
    // row 0's own note start.
    if (access.port >= 0x220 && access.port < 0x330 && ticks_seen == 2) {
      seen.push_back({player_state.phase, access.timer_interrupts, describe(access)});
    }
  });
  // The time must cover the second tick and the interrupts up to phase 5 but end before a third
  // tick, since the count is checked to be exactly 2.
  pc().advance_ms(60);
  // The observer holds references to this test's local variables and is removed before the player
  // stops, so that nothing done while stopping is recorded.
  pc().set_port_observer(nullptr);
  player::stop_player();

  ASSERT_EQ(ticks_seen, 2) << "the EOI after each tick interrupt sees phase 0";
  std::map<uint16_t, std::vector<std::string>> by_phase;
  std::map<uint16_t, uint64_t> interrupt_of;
  for (const Seen& s : seen) {
    by_phase[s.phase].push_back(s.line);
    interrupt_of[s.phase] = s.interrupt;
  }
  ASSERT_EQ(by_phase.size(), 2u) << "only the fade and the update step touch the card";
  // The EOI of interrupt n + 1 counts the tick n; the fade comes 4 after it.
  EXPECT_EQ(interrupt_of[4], first_tick + 3);
  EXPECT_EQ(interrupt_of[5], first_tick + 4);

  const uint16_t a = volume_table[30];
  const uint32_t start = 0x23456;
  // The fade selects all four voices but ramps only voice 1, from row 0's volume of 30, because it
  // alone is about to start a note.
  Traffic fade;
  for (uint8_t c = 0; c < 4; ++c) {
    fade.select(c);
    if (c == 1) {
      fade.ramp(a, silent);
    }
  }
  EXPECT_EQ(by_phase[4], fade.lines());

  Traffic update;
  for (uint8_t c = 0; c < 4; ++c) {
    update.select(c);
    if (c == 1) {
      // The voice is stopped before its position moves, and stays stopped while the loop points
      // and the volume are set. The stop is written again after the loop points; the start itself
      // waits for the second pass.
      update.write8(Gf1Register::voice_control, 0x03)
          .delay()
          .address(Gf1Register::current_high, Gf1Register::current_low, start)
          .delay()
          .address(Gf1Register::end_high, Gf1Register::end_low, start + 5000)
          .address(Gf1Register::start_high, Gf1Register::start_low, start + 1000)
          .write8(Gf1Register::voice_control, 0x03)
          .ramp(silent, volume_table[50])
          .write16(Gf1Register::frequency_control, player::frequency_table[e2]);
    } else {
      volume_and_frequency(update, 0, 0, 0);
    }
  }
  // Voices start in a second pass, once all four have been set up. Mode 0x08 plays with the loop;
  // a sample without one gets 0x00.
  for (uint8_t c = 0; c < 4; ++c) {
    update.select(c);
    if (c == 1) {
      update.write8(Gf1Register::voice_control, 0x08).delay();
    }
  }
  EXPECT_EQ(by_phase[5], update.lines());
}

TEST_F(VoiceOutputTest, NoteStartWithTheSameSampleWritesNoLoopPoints) {
  make_song(4, 1);
  set_sample(1, {.dram_address = 0x800, .length = 3000, .volume = 40});
  playing(0, 1, 40);
  set_cell(0, 0, 0, 1, g2, 0x09, 0x02);  // from byte 512
  step();
  // The recorder is made between step() and finish_tick(), so it holds the fade and the update
  // step but nothing from the row's own processing.
  CardRecorder recorder(pc());
  finish_tick();
  Traffic expected;
  expected.select(0).ramp(volume_table[40], silent);
  for (uint8_t c = 1; c < 4; ++c) {
    expected.select(c);
  }
  expected.select(0)
      .write8(Gf1Register::voice_control, 0x03)
      .delay()
      .address(Gf1Register::current_high, Gf1Register::current_low, 0x800 + 512)
      .delay();
  // After the fade the voice counts as being at volume 0, so the update ramps up from there
  // although the channel was playing at 40 and ends at 40.
  volume_and_frequency(expected, 0, 40, player::frequency_table[g2]);
  for (uint8_t c = 1; c < 4; ++c) {
    volume_and_frequency(expected.select(c), 0, 0, 0);
  }
  expected.select(0).write8(Gf1Register::voice_control, 0x00).delay();
  for (uint8_t c = 1; c < 4; ++c) {
    expected.select(c);
  }
  EXPECT_EQ(recorder.take(), expected.lines());
  // The update step uses up the trigger and the offset; left set, they would restart or move the
  // voice again on the next tick.
  EXPECT_EQ(channel(0).trigger, player::Trigger::none);
  EXPECT_EQ(channel(0).sample_offset, 0);
}

// A sample number with no note keeps the pitch and does not restart the voice. A different sample
// makes the update read the voice's position from the card and carry the distance over: 1000 bytes
// into sample 1 becomes 0x9000 + 1000 in sample 2. Sample 3 has just 700 bytes, so there the
// distance is held at 699.
TEST_F(VoiceOutputTest, SampleNumberWithoutANote) {
  struct Case {
    const char* name;
    uint16_t number;
    // The 0 also tells the checks below to expect no fade, no card reads and no address writes.
    uint32_t new_position;     // 0: not repositioned
    uint8_t offset_param = 0;  // a sample offset (9xx) in the same cell
  } const cases[] = {
      {"the same sample: only the volume moves", 1, 0},
      {"another sample goes on at the same distance", 2, 0x9000 + 1000},
      {"a shorter one at its last byte", 3, 0xC000 + 699},
      {"a sample offset wins, the card is read all the same", 2, 0x9000 + 0x200, 0x02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_song(4, 1);
    set_sample(1, {.dram_address = 0x1000, .length = 3000, .volume = 20});
    set_sample(2, {.dram_address = 0x9000,
                   .length = 5000,
                   .volume = 45,
                   .loop_start = 10,
                   .loop_length = 4900});
    set_sample(3, {.dram_address = 0xC000, .length = 700, .volume = 45});
    playing(0, 1, 10);
    // Puts the card's voice 1000 bytes into sample 1, the distance that the update step has to
    // measure.
    place_voice(0, 0x1000 + 1000);
    if (c.offset_param != 0) {
      set_cell(0, 0, 0, c.number, 0, 0x09, c.offset_param);
    } else {
      set_cell(0, 0, 0, c.number, 0);
    }
    step();
    CardRecorder recorder(pc());
    finish_tick();

    const player::SampleInfo& info = player::module.sample_table[c.number - 1];
    Traffic expected;
    expected.select(0);
    // Only a voice that is about to jump is faded first; a plain volume change goes without the
    // fade.
    if (c.new_position != 0) {
      expected.ramp(volume_table[10], silent);
    }
    expected.select(1).select(2).select(3).select(0);
    if (c.new_position != 0) {
      // A loop length of 2 or less means no loop. Sample 2 therefore ends at its loop end, 10 +
      // 4900 = 4910 bytes in, and sample 3 at its length of 700.
      const bool loops = info.loop_length > 2;
      const uint32_t end =
          info.dram_address + (loops ? info.loop_start + info.loop_length : info.length);
      // The position is read before anything is written, as the new address depends on it. The
      // mode is written here in the first pass without a stop before it, so the second pass
      // selects the voices and writes nothing more.
      expected.read16(Gf1Register::current_high_read)
          .read16(Gf1Register::current_low_read)
          .address(Gf1Register::current_high, Gf1Register::current_low, c.new_position)
          .delay()
          .address(Gf1Register::end_high, Gf1Register::end_low, end)
          .address(Gf1Register::start_high, Gf1Register::start_low,
                   info.dram_address + info.loop_start)
          .write8(Gf1Register::voice_control, loops ? 0x08 : 0x00)
          .delay();
      volume_and_frequency(expected, 0, 45, player::frequency_table[c2]);
    } else {
      // The channel was playing at 10 and the sample number brings in sample 1's own volume of 20;
      // without a fade the change starts from 10.
      volume_and_frequency(expected, 10, 20, player::frequency_table[c2]);
    }
    for (uint8_t ch = 1; ch < 4; ++ch) {
      volume_and_frequency(expected.select(ch), 0, 0, 0);
    }
    expected.select(0).select(1).select(2).select(3);
    EXPECT_EQ(recorder.take(), expected.lines());
  }
}

// The parameter counts blocks of 256 bytes, so 0x10 moves the voice to byte 4096. With the sample
// unchanged there are no loop points to write, and no voice control write appears in either pass.
TEST_F(VoiceOutputTest, SampleOffsetAloneMovesTheVoiceWithoutRestartingIt) {
  make_song(4, 1);
  set_sample(1, {.dram_address = 0x4000, .length = 9000, .volume = 33});
  playing(0, 1, 33);
  set_cell(0, 0, 0, 0, 0, 0x09, 0x10);
  step();
  CardRecorder recorder(pc());
  finish_tick();
  Traffic expected;
  expected.select(0).ramp(volume_table[33], silent).select(1).select(2).select(3);
  expected.select(0)
      .address(Gf1Register::current_high, Gf1Register::current_low, 0x4000 + 4096)
      .delay();
  volume_and_frequency(expected, 0, 33, player::frequency_table[c2]);
  for (uint8_t c = 1; c < 4; ++c) {
    volume_and_frequency(expected.select(c), 0, 0, 0);
  }
  expected.select(0).select(1).select(2).select(3);
  EXPECT_EQ(recorder.take(), expected.lines());
}

TEST_F(VoiceOutputTest, VolumeIsWrittenDirectlyWhenTheHighBytesMatch) {
  struct Case {
    uint16_t from;
    uint16_t to;
  } const cases[] = {{40, 41}, {40, 50}, {50, 40}, {0, 0}, {63, 63}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    make_song(4, 1);
    // The fields are set by hand and update_voices is called directly, so no tick or fade comes
    // first and the start volume is exactly the one given.
    channel(2).start_volume = c.from;
    channel(2).volume = c.to;
    channel(2).frequency = 321;
    CardRecorder recorder(pc());
    player::update_voices();
    Traffic expected;
    for (uint8_t ch = 0; ch < 4; ++ch) {
      expected.select(ch);
      if (ch == 2) {
        volume_and_frequency(expected, c.from, c.to, 321);
      } else {
        volume_and_frequency(expected, 0, 0, 0);
      }
    }
    for (uint8_t ch = 0; ch < 4; ++ch) {
      expected.select(ch);
    }
    EXPECT_EQ(recorder.take(), expected.lines());
  }
  // The figures themselves: 40 -> 41 share 0xD5; 40 -> 50 ramps upwards.
  EXPECT_EQ(volume_table[40] >> 8, volume_table[41] >> 8);
  // Checks the expectation helper itself against literal port lines, since the cases above only
  // compare the player with what the helper produces.
  Traffic upwards;
  upwards.ramp(0xD550, 0xD9D0);
  EXPECT_EQ(upwards.lines()[5], "out16 324 d9d0");
  EXPECT_EQ(upwards.lines()[7], "out8 325 00");
}

// The index is volume * master / 64 with halves rounded up: 63 * 32 / 64 = 31.5 gives 32, and 63 *
// 48 / 64 = 47.25 gives 47. Volume 1 at half master gives 0.5, which stays at 1 and does not fall
// silent.
TEST_F(VoiceOutputTest, MasterVolumeScalesRoundingHalfUp) {
  struct Case {
    uint16_t master;
    uint16_t volume;
    uint16_t index;
  } const cases[] = {
      {64, 63, 63}, {64, 1, 1}, {32, 63, 32}, {32, 1, 1},
      {32, 2, 1},   {32, 3, 2}, {48, 63, 47}, {48, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.master << " " << c.volume);
    player_state.master_volume = c.master;
    EXPECT_EQ(player::scale_volume(c.volume, c.master), c.index);
    // card_volume takes no master argument, so the value set in player_state above is what it has
    // to use.
    EXPECT_EQ(player::card_volume(c.volume), volume_table[c.index]);
  }
}

TEST_F(VoiceOutputTest, VoicesWithNothingToPlay) {
  make_song(4, 1);
  set_sample(2, {.dram_address = 0x500, .length = 0, .volume = 40});  // no data
  set_sample(3, {.dram_address = 0x2000, .length = 800, .volume = 40});
  set_cell(0, 0, 0, 0, c2);  // a note before any sample
  set_cell(0, 0, 1, 2, c2);  // a note on an empty sample
  set_cell(0, 0, 2, 3, 0);   // first sample without a note: no previous one to measure
  step();
  CardRecorder recorder(pc());
  finish_tick();
  const std::vector<std::string> lines = recorder.take();
  // The second pass: voice 0 (no sample yet) gets "stopped", voice 1 its
  // empty sample's mode (the card stops it at once), voice 2 nothing.
  Traffic second;
  second.select(0).write8(Gf1Register::voice_control, 0x03).delay();
  second.select(1).write8(Gf1Register::voice_control, 0x00).delay();
  second.select(2).select(3);
  // The comparison below steps back from the end by the expected number of lines, which would
  // leave the vector if fewer had been recorded.
  ASSERT_GE(lines.size(), second.lines().size());
  EXPECT_EQ(
      std::vector<std::string>(lines.end() - static_cast<long>(second.lines().size()), lines.end()),
      second.lines());
  // Voice 2 starts its new sample from the first byte, without reading the card.
  Traffic voice2;
  // The address writes follow the selection directly, so a position read in between would break
  // the match.
  voice2.select(2)
      .address(Gf1Register::current_high, Gf1Register::current_low, 0x2000)
      .delay()
      .address(Gf1Register::end_high, Gf1Register::end_low, 0x2000 + 800)
      .address(Gf1Register::start_high, Gf1Register::start_low, 0x2000)
      .write8(Gf1Register::voice_control, 0x00)
      .delay();
  const auto found =
      std::search(lines.begin(), lines.end(), voice2.lines().begin(), voice2.lines().end());
  EXPECT_NE(found, lines.end());
}

TEST_F(VoiceOutputTest, NoteCutLeavesTheVoiceRunningAtFrequency0) {
  make_song(4, 1);
  set_sample(1, {.dram_address = 0x800, .length = 3000, .volume = 40});
  // Effect E with parameter C1 cuts the note at tick 1. The first tick starts the note, and the
  // one recorded afterwards performs the cut.
  set_cell(0, 0, 0, 1, c2, 0x0E, 0xC1);
  tick();
  step();
  CardRecorder recorder(pc());
  finish_tick();
  Traffic expected;
  expected.select(0).select(1).select(2).select(3);
  // The cut shows only as frequency 0: the volume goes from 40 to 40 and voice control is not
  // written, so the voice is never told to stop.
  volume_and_frequency(expected.select(0), 40, 40, 0);
  for (uint8_t c = 1; c < 4; ++c) {
    volume_and_frequency(expected.select(c), 0, 0, 0);
  }
  expected.select(0).select(1).select(2).select(3);
  EXPECT_EQ(recorder.take(), expected.lines());
}

}  // namespace
}  // namespace replay_test
