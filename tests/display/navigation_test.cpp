// Mouse navigation: the fields, the buttons and the page variables.
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "content/content.h"
#include "display/display.h"
#include "display/navigation.h"
#include "tests/display/display_fixture.h"

namespace display_test {
namespace {

// One bit for each button, so that a case can combine them: left | right is 3.
constexpr uint16_t left = 1, right = 2, middle = 4;

// Equality compares all three numbers, so a case also fails when the page is right but the
// article's range is wrong.
struct Pages {
  uint16_t current, first, last;
  bool operator==(const Pages&) const = default;
};

// One poll of the mouse: the page state before it, the buttons held and the pointer position, and
// the state expected after it.
struct NavigationCase {
  const char* name;
  Pages before;
  uint16_t buttons;
  int x, y;
  Pages after;
};

const NavigationCase navigation_cases[] = {
    {"next arrow on page 0 shows page 1", {0, 0, 1}, left, 10, 150, {1, 0, 1}},
    {"previous arrow on page 1 shows page 0", {1, 0, 1}, left, 10, 90, {0, 0, 1}},
    {"previous arrow on page 0 does nothing", {0, 0, 1}, left, 10, 90, {0, 0, 1}},
    {"next arrow on page 1 does nothing", {1, 0, 1}, left, 10, 150, {1, 0, 1}},
    {"rows above the first line open nothing", {0, 0, 1}, left, 100, 57, {0, 0, 1}},
    {"a heading opens nothing", {0, 0, 1}, left, 100, 62, {0, 0, 1}},
    {"an empty contents line opens nothing", {0, 0, 1}, left, 100, 59 + 12 * 8, {0, 0, 1}},
    {"line 1 opens the one-page editorial", {0, 0, 1}, left, 100, 67, {2, 2, 2}},
    {"line 2 opens pages 3 to 8", {0, 0, 1}, left, 100, 75 + 7, {3, 3, 8}},
    {"page 0's last line opens pages 77 to 86", {0, 0, 1}, left, 100, 59 + 16 * 8, {77, 77, 86}},
    {"rows 57 and 58 of page 1 open the same article", {1, 0, 1}, left, 100, 58, {77, 77, 86}},
    {"page 1 line 0 opens pages 87 to 91", {1, 0, 1}, left, 100, 59, {87, 87, 91}},
    {"page 1 line 7 opens the last article", {1, 0, 1}, left, 200, 59 + 7 * 8 + 7, {102, 102, 104}},
    {"page 1 below its text opens nothing", {1, 0, 1}, left, 100, 59 + 12 * 8, {1, 0, 1}},
    {"the contents area is not active on an article", {80, 77, 86}, left, 100, 100, {80, 77, 86}},
    {"next arrow turns an article's page", {80, 77, 86}, left, 10, 150, {81, 77, 86}},
    {"next arrow on the article's last page does nothing",
     {86, 77, 86},
     left,
     10,
     150,
     {86, 77, 86}},
    {"previous arrow on the article's first page does nothing",
     {77, 77, 86},
     left,
     10,
     90,
     {77, 77, 86}},
    {"a one-page article turns neither way (next)", {2, 2, 2}, left, 10, 150, {2, 2, 2}},
    {"a one-page article turns neither way (previous)", {2, 2, 2}, left, 10, 90, {2, 2, 2}},
    {"right button on an article returns to contents page 0",
     {81, 77, 86},
     right,
     200,
     100,
     {0, 0, 1}},
    {"left and right together: only the right action",
     {81, 77, 86},
     left | right,
     10,
     150,
     {0, 0, 1}},
    {"the middle button acts as the left one", {0, 0, 1}, middle, 10, 150, {1, 0, 1}},
    {"no button, no action", {0, 0, 1}, 0, 10, 150, {0, 0, 1}},
    // Arrow field borders.
    {"x = 1 misses the arrow", {0, 0, 1}, left, 1, 150, {0, 0, 1}},
    {"x = 22 misses the arrow", {0, 0, 1}, left, 22, 150, {0, 0, 1}},
    {"y = 137 misses the next arrow", {0, 0, 1}, left, 10, 137, {0, 0, 1}},
    {"y = 171 misses the next arrow", {0, 0, 1}, left, 10, 171, {0, 0, 1}},
    {"y = 77 misses the previous arrow", {1, 0, 1}, left, 10, 77, {1, 0, 1}},
    {"y = 111 misses the previous arrow", {1, 0, 1}, left, 10, 111, {1, 0, 1}},
    {"x = 2 hits the arrow", {0, 0, 1}, left, 2, 150, {1, 0, 1}},
    {"x = 21 hits the arrow", {0, 0, 1}, left, 21, 150, {1, 0, 1}},
    {"y = 138 hits the next arrow", {0, 0, 1}, left, 10, 138, {1, 0, 1}},
    {"y = 170 hits the next arrow", {0, 0, 1}, left, 10, 170, {1, 0, 1}},
    {"y = 78 hits the previous arrow", {1, 0, 1}, left, 10, 78, {0, 0, 1}},
    {"y = 110 hits the previous arrow", {1, 0, 1}, left, 10, 110, {0, 0, 1}},
    // Contents area borders (line 1 of page 0 opens the editorial).
    {"x = 41 misses the contents", {0, 0, 1}, left, 41, 67, {0, 0, 1}},
    {"x = 305 misses the contents", {0, 0, 1}, left, 305, 67, {0, 0, 1}},
    {"y = 56 misses the contents", {1, 0, 1}, left, 100, 56, {1, 0, 1}},
    {"x = 42 hits the contents", {0, 0, 1}, left, 42, 67, {2, 2, 2}},
    {"x = 304 hits the contents", {0, 0, 1}, left, 304, 67, {2, 2, 2}},
    {"y = 57 hits the contents on page 1", {1, 0, 1}, left, 100, 57, {77, 77, 86}},
};

// GoogleTest finds this by argument lookup and prints the case's name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const NavigationCase& c, std::ostream* os) { *os << c.name; }

class NavigationTest : public DisplayTest, public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(NavigationTest, PollActsOnTheFieldUnderThePointer) {
  const NavigationCase& c = GetParam();
  display::page_variables = {c.before.current, c.before.first, c.before.last};
  pc->set_mouse_position(c.x, c.y);
  pc->set_mouse_buttons(c.buttons);
  // Counted after the setup and just before the poll, so the difference holds only the frames that
  // handle_input shows.
  const uint64_t frames = pc->frames();
  display::handle_input();
  const auto& p = display::page_variables;
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((Pages{p.current_page, p.article_first_page, p.article_last_page}), c.after);
  // A page change is a full reveal of 17 frames; anything else shows none.
  const bool changed = !(c.after == c.before) || c.buttons == right;
  // Frames tell a page that was left alone from one that was drawn again with the same numbers. A
  // case with the right button alone expects the reveal even if its page numbers stay equal.
  EXPECT_EQ(pc->frames() - frames, changed ? 17u : 0u);
}

// Cases are numbered by their place in the table, so a row inserted in the middle renumbers the
// tests after it.
INSTANTIATE_TEST_SUITE_P(Fields, NavigationTest, ::testing::ValuesIn(navigation_cases));

// The state is set anew for each page. The call goes through run because handle_input ends the
// program here, and run hands back the exit code, 0.
TEST_F(DisplayTest, RightButtonOnAContentsPageEndsTheProgram) {
  for (const uint16_t page : {0, 1}) {
    display::page_variables = {page, 0, 1};
    pc->set_mouse_buttons(right);
    EXPECT_EQ(pc.run([] { display::handle_input(); }), uint8_t{0}) << "page " << page;
  }
}

// Plays 3000 polls in a row, each starting from the page the previous one left, and checks the
// article range after every poll. The fixed seed repeats the same session on each run with the
// same standard library.
TEST_F(DisplayTest, PageStaysWithinItsArticleOverALongRandomSession) {
  std::mt19937 random(1995);
  std::uniform_int_distribution<int> x_of(0, 310), y_of(56, 190), pick(0, 9);
  // Positions on the fields come up often, the rest anywhere.
  const int field_x[] = {10, 10, 100};
  // A 0 means that the random y is kept, which spreads the clicks at x = 100 over the contents
  // lines.
  const int field_y[] = {90, 150, 0};
  for (int poll = 0; poll < 3000; ++poll) {
    const int choice = pick(random);
    int x = x_of(random), y = y_of(random);
    // Six draws in ten go to a field: 0 and 3 to the previous arrow, 1 and 4 to the next arrow, 2
    // and 5 to the contents column.
    if (choice < 6) {
      x = field_x[choice % 3];
      if (field_y[choice % 3] != 0) y = field_y[choice % 3];
    }
    // Half the polls press left; a second draw splits the rest evenly between middle and right.
    uint16_t buttons =
        static_cast<uint16_t>(pick(random) < 5 ? left : (pick(random) < 5 ? middle : right));
    // The right button on contents page 0 or 1 would end the program and with it the session, so
    // left is pressed instead.
    if (display::page_variables.current_page <= 1 && (buttons & right) != 0) buttons = left;
    pc->set_mouse_position(x, y);
    pc->set_mouse_buttons(buttons);
    display::handle_input();
    const auto& p = display::page_variables;
    // The rule checked here is first <= current <= last < page_count; the upper bound keeps the
    // page number within the issue.
    ASSERT_LE(p.article_first_page, p.current_page) << "poll " << poll;
    ASSERT_LE(p.current_page, p.article_last_page) << "poll " << poll;
    ASSERT_LT(p.article_last_page, content::page_count);
  }
}

}  // namespace
}  // namespace display_test
