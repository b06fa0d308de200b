// The mouse driver: reset, ranges and the host's input.
#include <gtest/gtest.h>

#include <vector>

#include "platform/mouse.h"
#include "tests/support/test_machine.h"

namespace {

using test_support::TestMachine;

TEST(Mouse, ResetAnswersTheDriverAndItsButtons) {
  TestMachine pc;
  const auto reset = platform::mouse::reset();
  EXPECT_EQ(reset.ax, 0xFFFF);
  EXPECT_EQ(reset.bx, 2);
  const auto state = platform::mouse::read();
  EXPECT_EQ(state.x, 160);
  EXPECT_EQ(state.y, 100);
}

TEST(Mouse, NoDriverLeavesAxZeroAndIgnoresCalls) {
  machine::MachineConfig config;
  config.mouse_present = false;
  TestMachine pc(config);
  EXPECT_EQ(platform::mouse::reset().ax, 0);
  EXPECT_EQ(pc->memory()[0x33 * 4 + 2] | pc->memory()[0x33 * 4 + 3], 0);
  pc->set_mouse_buttons(1);
  EXPECT_EQ(platform::mouse::read().buttons, 0);
}

TEST(Mouse, PositionsStayInsideTheRanges) {
  TestMachine pc;
  platform::mouse::reset();
  platform::mouse::set_position(165, 120);
  platform::mouse::set_horizontal_range(0, 310);
  platform::mouse::set_vertical_range(190, 56);  // swapped ends
  struct Case {
    int x, y;
    uint16_t want_x, want_y;
  };
  for (const Case c : {Case{400, 0, 310, 56}, Case{-5, 300, 0, 190}, Case{100, 100, 100, 100}}) {
    pc->set_mouse_position(c.x, c.y);
    const auto state = platform::mouse::read();
    EXPECT_EQ(state.x, c.want_x);
    EXPECT_EQ(state.y, c.want_y);
  }
  pc->move_mouse(500, -500);
  EXPECT_EQ(platform::mouse::read().x, 310);
  EXPECT_EQ(platform::mouse::read().y, 56);
  platform::mouse::set_vertical_range(100, 120);  // the position follows
  EXPECT_EQ(platform::mouse::read().y, 100);
  pc->set_mouse_buttons(0x02);
  EXPECT_EQ(platform::mouse::read().buttons, 0x02);
}

}  // namespace

// The host's presses and releases, given one by one, against what the
// program's reads of the buttons see: a press shows in the next read however
// soon it was released, a held button in every read.
TEST(Mouse, APressShowsInTheNextReadEvenWhenReleasedBeforeIt) {
  struct Step {
    bool read;       // a read by the program, else the host's new buttons
    uint16_t value;  // the buttons read, or given
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a tap between two reads", {{false, 1}, {false, 0}, {true, 1}, {true, 0}}},
      {"a press seen, then released", {{false, 1}, {true, 1}, {false, 0}, {true, 0}}},
      {"a held button repeats",
       {{false, 2}, {true, 2}, {true, 2}, {true, 2}, {false, 0}, {true, 0}}},
      {"released and pressed again before a read",
       {{false, 1}, {true, 1}, {false, 0}, {false, 1}, {true, 1}, {true, 1}}},
      {"a left tap while the right is held",
       {{false, 2}, {true, 2}, {false, 3}, {false, 2}, {true, 3}, {true, 2}}},
      {"two taps of different buttons",
       {{false, 1}, {false, 0}, {false, 4}, {false, 0}, {true, 5}, {true, 0}}},
  };
  for (const Case& c : cases) {
    TestMachine pc;
    platform::mouse::reset();
    size_t step = 0;
    for (const Step s : c.steps) {
      ++step;
      if (s.read) {
        EXPECT_EQ(platform::mouse::read().buttons, s.value) << c.what << ", step " << step;
      } else {
        pc->set_mouse_buttons(s.value);
      }
    }
  }
}
