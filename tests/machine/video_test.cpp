// The VGA as the program sees it: BIOS modes, the DAC's ports and the
// retrace in input status 1.
#include <gtest/gtest.h>

#include <vector>

#include "platform/bios_video.h"
#include "platform/far_ptr.h"
#include "platform/machine/vga.h"
#include "platform/ports.h"
#include "platform/video_memory.h"
#include "tests/support/test_machine.h"

namespace {

using test_support::TestMachine;

TEST(BiosVideo, ModeSetClearsVideoMemoryAndRecordsTheMode) {
  TestMachine pc;
  platform::bios::set_video_mode(0x13);
  platform::far_fill(platform::video_memory, 0xAB, 64000);
  platform::bios::set_video_mode(0x13);
  for (uint8_t pixel : pc->vram()) ASSERT_EQ(pixel, 0);
  EXPECT_EQ(pc->video_mode(), 0x13);
  EXPECT_EQ(pc->memory()[0x449], 0x13);
  platform::bios::set_video_mode(0x03);
  EXPECT_EQ(pc->video_mode(), 0x03);
  EXPECT_EQ(pc->memory()[0xB8000], ' ');
  EXPECT_EQ(pc->memory()[0xB8001], 0x07);
}

TEST(BiosVideo, DisplayCombinationOnlyWithAVga) {
  TestMachine vga;
  EXPECT_EQ(platform::bios::read_display_combination(0), 0x0008);
  machine::MachineConfig config;
  config.vga_present = false;
  TestMachine none(config);
  EXPECT_EQ(platform::bios::read_display_combination(0), 0);
  EXPECT_EQ(platform::bios::read_display_combination(0x1234), 0x1234);
}

TEST(Dac, ThreeWritesAnEntrySixBitsAndTheIndexMovesOn) {
  TestMachine pc;
  platform::port_out8(0x3C8, 254);
  for (uint8_t value : {0xFF, 0x40, 0x3F, 1, 2, 3, 4, 5}) {
    platform::port_out8(0x3C9, value);
  }
  const auto dac = pc->dac();
  EXPECT_EQ(dac[254 * 3 + 0], 0x3F);
  EXPECT_EQ(dac[254 * 3 + 1], 0x00);
  EXPECT_EQ(dac[254 * 3 + 2], 0x3F);
  EXPECT_EQ(dac[255 * 3 + 0], 1);
  EXPECT_EQ(dac[255 * 3 + 2], 3);
  EXPECT_EQ(dac[0], 4);  // past 255 the index wraps to 0
  EXPECT_EQ(dac[1], 5);
  // A new index starts a new entry, and reading goes through 0x3C7.
  platform::port_out8(0x3C8, 10);
  platform::port_out8(0x3C9, 7);
  platform::port_out8(0x3C8, 11);
  platform::port_out8(0x3C9, 8);
  EXPECT_EQ(dac[10 * 3], 7);
  EXPECT_EQ(dac[11 * 3], 8);
  platform::port_out8(0x3C7, 255);
  EXPECT_EQ(platform::port_in8(0x3C9), 1);
  platform::port_in8(0x3C9);
  platform::port_in8(0x3C9);
  EXPECT_EQ(platform::port_in8(0x3C9), 4);
}

// Waits for one retrace as the display code does: bit 3 set, then clear.
void wait_retrace() {
  while ((platform::port_in8(0x3DA) & 0x08) == 0) {
  }
  while ((platform::port_in8(0x3DA) & 0x08) != 0) {
  }
}

TEST(Retrace, PollingSeesEveryPulseOnTimeAndNumbersTheFrames) {
  TestMachine pc;
  std::vector<uint64_t> hooked;
  std::vector<uint64_t> seen_at;
  pc.on_frame([&](uint64_t frame) {
    hooked.push_back(frame);
    seen_at.push_back(pc->now_ticks());
  });
  for (int i = 0; i < 70; ++i) wait_retrace();
  ASSERT_EQ(hooked.size(), 70u);
  for (uint64_t k = 1; k <= 70; ++k) {
    EXPECT_EQ(hooked[k - 1], k);
    const uint64_t edge = machine::vga_timing::tick_of_dot(machine::vga_timing::retrace_start(k));
    // Seen at the first audio frame boundary at or after the edge.
    EXPECT_GE(seen_at[k - 1], edge);
    EXPECT_LT(seen_at[k - 1], edge + machine::silent_frame_ticks);
  }
  EXPECT_EQ(pc->frames(), 70u);
  // The 70th pulse ends at dot 69 x 359,200 + 414 x 800, 0.9977 s in.
  EXPECT_EQ(pc->ms_elapsed(), 997u);
}

TEST(Retrace, StatusWindowsOfAFrame) {
  using namespace machine::vga_timing;
  struct Case {
    uint64_t line;
    uint8_t status;
  };
  for (const Case c :
       {Case{0, 0x00}, Case{399, 0x00}, Case{400, 0x01}, Case{411, 0x01}, Case{412, 0x09},
        Case{413, 0x09}, Case{414, 0x01}, Case{448, 0x01}, Case{449, 0x00}}) {
    const uint64_t dot = c.line * 800;
    EXPECT_EQ(status_at(dot), c.status) << c.line;
    // The edge's first tick shows it; the tick before does not.
    if (dot > 0 && status_at(dot - 1) != c.status) {
      EXPECT_EQ(status_at(dot_at(tick_of_dot(dot))), c.status);
      EXPECT_NE(status_at(dot_at(tick_of_dot(dot) - 1)), c.status);
    }
  }
}

// A clock that moves only when told, to stand for a host's wall clock.
class ManualClock : public machine::VideoClock {
 public:
  uint64_t now_ticks() override { return now; }
  void wait_until(uint64_t) override { ++waits; }
  uint64_t now = 0;
  int waits = 0;
};

TEST(Retrace, APulseThatFellBetweenTwoPollsIsStillReportedOnce) {
  TestMachine pc;
  ManualClock clock;
  pc->set_video_clock(&clock);
  EXPECT_EQ(platform::port_in8(0x3DA) & 0x08, 0);
  // Jump from before the first pulse to well after it.
  clock.now = machine::vga_timing::tick_of_dot(machine::vga_timing::retrace_start(1) + 5 * 800);
  EXPECT_EQ(platform::port_in8(0x3DA) & 0x08, 0x08);
  EXPECT_EQ(platform::port_in8(0x3DA) & 0x08, 0);
  EXPECT_EQ(pc->frames(), 1u);
  // With no change the poll waits on the host's clock, not machine time.
  const int waits = clock.waits;
  platform::port_in8(0x3DA);
  EXPECT_EQ(clock.waits, waits + 1);
  EXPECT_EQ(pc->now_ticks(), 0u);
}

// A host that falls behind (a loaded machine's wall clock) can find several
// retraces begun at one poll: those after the one that switched the machine
// off are not counted, so "--frames N" reports N frames.
TEST(Retrace, NoRetraceCountsOnceTheMachineIsSwitchedOff) {
  TestMachine pc;
  ManualClock clock;
  pc->set_video_clock(&clock);
  std::vector<uint64_t> hooked;
  pc.on_frame([&](uint64_t frame) { hooked.push_back(frame); });
  pc.switch_off_at_frame(2);
  pc.run([&] {
    clock.now = machine::vga_timing::tick_of_dot(machine::vga_timing::retrace_start(4) + 800);
    for (;;) platform::port_in8(0x3DA);
  });
  EXPECT_TRUE(pc.switched_off());
  EXPECT_EQ(hooked, (std::vector<uint64_t>{1, 2}));
  EXPECT_EQ(pc->frames(), 2u);
}

}  // namespace
