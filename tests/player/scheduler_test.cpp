// The timer and tick scheduler on the machine's timer: tick timing, the
// phases of a tick, the chain to the BIOS handler, and the traffic of
// start_player and stop_player.
#include "player/scheduler.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/interrupts.h"
#include "player/module_loader.h"
#include "player/player.h"
#include "player/player_state.h"
#include "tests/player/module_builder.h"
#include "tests/player/player_fixture.h"

namespace {

using player_test::Access;
using player_test::PlayerFixture;
using player_test::Traffic;

TEST(SetTickRate, IsFloorOfRateTimes2To32Over1000) {
  struct Case {
    uint16_t rate;
    uint32_t increment;
  };
  for (const Case c : {Case{50, 214'748'364}, Case{12, 51'539'607}, Case{102, 438'086'664},
                       Case{51, 219'043'332}, Case{60, 257'698'037}}) {
    player::player_state.tick_accumulator = 1234;
    player::player_state.phase = 3;
    player::set_tick_rate(c.rate);
    EXPECT_EQ(player::player_state.tick_increment, c.increment) << c.rate;
    const uint64_t exact = (uint64_t{c.rate} << 32) / 1000;
    EXPECT_EQ(player::player_state.tick_increment, exact) << c.rate;
    EXPECT_EQ(player::player_state.tick_accumulator, 1234u);
    EXPECT_EQ(player::player_state.phase, 3);
  }
}

TEST(SetPlayerDefaults, SongPositionAndSpeed) {
  player::player_state = {};
  player::player_state.row = 5;
  player::player_state.order_position = 7;
  player::player_state.speed = 2;
  player::player_state.tick_countdown = 9;
  player::player_state.tick_increment = 77;
  player::set_player_defaults();
  EXPECT_EQ(player::player_state.row, 64);
  EXPECT_EQ(player::player_state.order_position, 0);
  EXPECT_EQ(player::player_state.speed, 6);
  EXPECT_EQ(player::player_state.tick_countdown, 1);
  EXPECT_EQ(player::player_state.tick_increment, 77u);
}

class SchedulerTest : public PlayerFixture {
 protected:
  void start() {
    bios_at_start_ = bios_ticks();
    mark_interrupts();
    player::start_player();
  }

  // One millisecond of machine time. A tick among its interrupts (at most
  // one: ticks are at least 9 interrupts apart) shows as a phase below the
  // number of interrupts; it goes to `ticks` by its interrupt number.
  void step_ms() {
    const uint64_t before = interrupts_since_start();
    advance_ms(1);
    const uint64_t after = interrupts_since_start();
    if (after > before && player::player_state.phase < after - before) {
      ticks.push_back(after - player::player_state.phase);
    }
    if (after > before) {
      bios_counts.push_back({after, bios_ticks() - bios_at_start_});
    }
  }
  void run_interrupts(uint64_t count) {
    while (interrupts_since_start() < count) step_ms();
  }

  std::vector<uint64_t> ticks;
  struct BiosCount {
    uint64_t interrupts;
    uint32_t bios_ticks;
  };
  std::vector<BiosCount> bios_counts;
  uint32_t bios_at_start_ = 0;
};

TEST_F(SchedulerTest, StartPlayerInstallsTheHandlerAndProgramsTimerAndCard) {
  player::player_state.channel_count = 4;
  for (player::ChannelState& channel : player::player_state.channels) {
    channel.frequency = 700;
    channel.volume = 40;
    channel.period = 428;
  }
  const platform::FarPtr bios_handler = platform::read_vector(8);
  start_recording();
  start();

  Traffic expected;
  expected.out8(0x43, 0x36).out8(0x40, 0xA9).out8(0x40, 0x04).out8(0x220, 0x01);
  EXPECT_EQ(recorded(), expected.accesses);
  EXPECT_EQ(platform::read_vector(8), platform::handler_address(&player::timer_tick));
  EXPECT_EQ(player::player_state.old_timer_vector, bios_handler);
  EXPECT_EQ(pit_divisor(), 1193u);
  EXPECT_EQ(player::player_state.tick_increment, 0x0CCCCCCCu);
  EXPECT_EQ(player::player_state.tick_accumulator, 0u);
  EXPECT_EQ(player::player_state.phase, 20);
  EXPECT_EQ(player::player_state.chain_countdown, 55);
  for (uint16_t c = 0; c < 8; ++c) {
    const player::ChannelState& channel = player::player_state.channels[c];
    EXPECT_EQ(channel.frequency, c < 4 ? 0 : 700) << c;
    EXPECT_EQ(channel.volume, c < 4 ? 0 : 40) << c;
    EXPECT_EQ(channel.period, 428) << c;
  }
  player::stop_player();
}

TEST_F(SchedulerTest, StopPlayerRestoresTimerVectorAndStopsTwentyVoices) {
  const platform::FarPtr bios_handler = platform::read_vector(8);
  start();
  start_recording();
  player::stop_player();

  Traffic expected;
  expected.out8(0x220, 0x03).out8(0x43, 0x36).out8(0x40, 0x00).out8(0x40, 0x00);
  for (int v = 19; v >= 0; --v) {
    expected.select(static_cast<uint8_t>(v)).write8(0x00, 0x03).write8(0x0D, 0x03);
  }
  EXPECT_EQ(recorded(), expected.accesses);
  EXPECT_EQ(platform::read_vector(8), bios_handler);
  EXPECT_EQ(pit_divisor(), 65'536u);
}

TEST_F(SchedulerTest, TicksOnThe21stInterruptThenEvery20th) {
  start();
  run_interrupts(200);
  EXPECT_EQ(ticks, (std::vector<uint64_t>{21, 41, 61, 81, 101, 121, 141, 161, 181}));
  player::stop_player();
}

TEST_F(SchedulerTest, EveryInterruptAcknowledgesFirstAndEvery55thIsChained) {
  start();
  start_recording();
  run_interrupts(230);
  // The BIOS clock goes up once per chain: on interrupts 55, 110, 165, 220.
  for (const BiosCount& count : bios_counts) {
    ASSERT_EQ(count.bios_ticks, count.interrupts / 55) << "interrupt " << count.interrupts;
  }
  ASSERT_EQ(bios_counts.back().bios_ticks, 4u);
  // The first access of every interrupt is the end of interrupt at the 8259.
  uint64_t last_interrupt = 0;
  for (const player_test::TimedAccess& a : recorded_timed()) {
    if (a.interrupt != last_interrupt) {
      EXPECT_EQ(a.access, (Access{true, 0x20, 0x20, 8})) << "interrupt " << a.interrupt;
      last_interrupt = a.interrupt;
    }
  }
  EXPECT_EQ(last_interrupt, 230u);
  player::stop_player();
}

// A module whose channel 0 starts a note on every row. The fade step selects
// every voice and ramps down the restarting one (on row ticks); the update
// step writes every voice's frequency. Tick interrupts and the others leave
// the card alone.
TEST_F(SchedulerTest, FadeAndUpdateRunOnThe4thAnd5thInterruptAfterATick) {
  player_test::ModuleSpec spec;
  spec.samples = {player_test::sample_of(100).with_volume(50)};
  for (size_t row = 0; row < 64; ++row) {
    player_test::set_cell(spec.patterns, 4, 0, row, 0, player_test::make_cell(1, 428, 0, 0));
  }
  write_file("TEST.MOD", player_test::build_module(spec));
  player::gus_init();
  player::set_player_defaults();
  ASSERT_EQ(player::load_module("TEST.MOD").error, player::ModuleError::ok);

  start();
  start_recording();
  constexpr uint64_t interrupts = 21 + 20 * 13;
  run_interrupts(interrupts);

  // What each interrupt did to the card: 's' voice selects only, 'f' a
  // fade (ramp control written, no frequency), 'u' an update (frequency).
  std::map<uint64_t, char> steps;
  for (const player_test::TimedAccess& a : recorded_timed()) {
    if (a.access.port < 0x320 || a.access.port > 0x327) continue;
    char& step = steps.try_emplace(a.interrupt, 's').first->second;
    if (a.access.port == 0x323 && a.access.value == 0x01) step = 'u';
    if (a.access.port == 0x323 && a.access.value == 0x0D && step == 's') step = 'f';
  }
  std::map<uint64_t, char> expected;
  for (uint64_t tick = 21; tick + 5 <= interrupts; tick += 20) {
    const bool row_tick = (tick - 21) / 20 % 6 == 0;
    expected[tick + 4] = row_tick ? 'f' : 's';
    expected[tick + 5] = 'u';
  }
  EXPECT_EQ(steps, expected);
  player::stop_player();
  player::free_module();
}

TEST_F(SchedulerTest, RateOf12GivesTwelveTicksASecond) {
  start();
  player::set_tick_rate(12);
  for (int ms = 0; ms < 10'000; ++ms) step_ms();
  EXPECT_EQ(ticks.size(), 120u);
  player::stop_player();
}

// Without a module file the player starts all the same; the sequencer has no
// pattern memory to read, so no voice is ever started, while the update step
// keeps writing every voice's volume and frequency.
TEST_F(SchedulerTest, ReplayAfterAFailedLoadStaysSilent) {
  player::gus_init();
  player::set_player_defaults();
  ASSERT_EQ(player::load_module("TORMIEL.MO4").error, player::ModuleError::open_failed);
  start();
  start_recording();
  run_interrupts(1000);

  size_t frequency_writes = 0;
  size_t voice_starts = 0;
  const std::vector<Access> accesses = recorded();
  for (size_t i = 0; i + 1 < accesses.size(); ++i) {
    if (accesses[i] == Access{true, 0x323, 0x01, 8}) ++frequency_writes;
    if (accesses[i] == Access{true, 0x323, 0x00, 8} && accesses[i + 1].port == 0x325 &&
        accesses[i + 1].value != 0x03) {
      ++voice_starts;
    }
  }
  EXPECT_EQ(frequency_writes, ticks.size() * 4);
  EXPECT_EQ(voice_starts, 0u);
  EXPECT_EQ(ticks.size(), 49u);  // interrupts 21, 41, ... 981
  player::stop_player();
}

}  // namespace
