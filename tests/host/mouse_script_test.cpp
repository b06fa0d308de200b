/*
 * Feeds parse_mouse_script whole scripts as string literals and checks the ParsedMouseScript that
 * comes back. A good script gives an empty error and events ordered by frame; a bad one gives a
 * message naming the line and no events. No file and no machine take part, so the tests can run in
 * any order.
 */
#include "platform/host/mouse_script.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// Between them the lines cover a whole-line comment, a blank line, a comment after an action, a CR
// before the newline, a leading tab and a last line with no newline at all.
TEST(MouseScript, ParsesEveryActionWithCommentsAndBlankLines) {
  const ParsedMouseScript s = parse_mouse_script(
      "# a tour of the contents\n"
      "\n"
      "10 move 12 140   # onto the lower arrow\r\n"
      "\t11 press left\n"
      "12 release left\n"
      "5 press right\n"
      "13 press middle\n"
      "0 move 319 199");
  ASSERT_EQ(s.error, "");
  // Eight lines, two of them without an action, leave six events. The script gives frames 10, 11,
  // 12, 5, 13, 0, so the indices below follow the sorted order 0, 5, 10, 11, 12, 13.
  ASSERT_EQ(s.events.size(), 6u);
  // Sorted by frame.
  EXPECT_EQ(s.events[0].frame, 0u);
  EXPECT_EQ(s.events[0].x, 319);
  EXPECT_EQ(s.events[0].y, 199);
  EXPECT_EQ(s.events[1].frame, 5u);
  EXPECT_EQ(s.events[1].action, MouseAction::press);
  EXPECT_EQ(s.events[1].button, MouseButton::right);
  EXPECT_EQ(s.events[2].action, MouseAction::move);
  EXPECT_EQ(s.events[2].x, 12);
  EXPECT_EQ(s.events[2].y, 140);
  EXPECT_EQ(s.events[3].button, MouseButton::left);
  EXPECT_EQ(s.events[4].action, MouseAction::release);
  EXPECT_EQ(s.events[5].button, MouseButton::middle);
}

// Sorting by frame has to be stable: a press, a move and a release that share frame 4 would mean
// another click if the move came first.
TEST(MouseScript, EventsOfOneFrameKeepTheirOrder) {
  const ParsedMouseScript s = parse_mouse_script("4 press left\n4 move 1 2\n4 release left\n");
  ASSERT_EQ(s.events.size(), 3u);
  EXPECT_EQ(s.events[0].action, MouseAction::press);
  EXPECT_EQ(s.events[1].action, MouseAction::move);
  EXPECT_EQ(s.events[2].action, MouseAction::release);
}

TEST(MouseScript, EmptyAndCommentOnlyScriptsHaveNoEvents) {
  for (const char* text : {"", "\n\n", "# nothing\n   # more\n"}) {
    const ParsedMouseScript s = parse_mouse_script(text);
    EXPECT_EQ(s.error, "");
    EXPECT_TRUE(s.events.empty());
  }
}

TEST(MouseScript, ErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"move 1 2", "line 1: 'move' is not a frame number"},
      {"# ok\n-1 move 1 2", "line 2: '-1' is not a frame number"},
      {"1x move 1 2", "line 1: '1x' is not a frame number"},
      {"7", "line 1: an action (move, press, release) is missing"},
      {"7 # press left", "line 1: an action (move, press, release) is missing"},
      {"\n\n3 jump", "line 3: 'jump' is not move, press or release"},
      {"3 move 1", "line 1: move takes X and Y"},
      {"3 move 1 2 3", "line 1: move takes X and Y"},
      {"3 move 320 2", "line 1: X '320' is not 0 to 319"},
      {"3 move 0 200", "line 1: Y '200' is not 0 to 199"},
      {"3 move -1 5", "line 1: X '-1' is not 0 to 319"},
      {"3 press", "line 1: press takes one button"},
      {"3 release left right", "line 1: release takes one button"},
      {"3 press LEFT", "line 1: 'LEFT' is not left, right or middle"},
      {"1 press left\n2 release wheel", "line 2: 'wheel' is not left, right or middle"},
  };
  for (const Case& c : cases) {
    const ParsedMouseScript s = parse_mouse_script(c.text);
    EXPECT_EQ(s.error, c.error) << c.text;
    EXPECT_TRUE(s.events.empty()) << c.text;
  }
}

}  // namespace
}  // namespace host
