// The keys as clicks of the emulated mouse, against the machine's own mouse
// driver, read as the magazine reads it: once before each frame's retrace
// (present_frame) and, in its main loop, once right after it
// (handle_input), with no retrace between that read and the next.
#include "platform/host/key_mouse.h"

#include <gtest/gtest.h>

#include <vector>

#include "display/screen_fields.h"
#include "platform/machine/mouse_services.h"

namespace host {
namespace {

struct Read {
  uint16_t buttons, x, y;
  bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& r) {
  return out << "{" << r.buttons << ", " << r.x << ", " << r.y << "}";
}

class KeyMouseTest : public ::testing::Test {
 protected:
  KeyMouseTest() {
    machine_.set_service_observer([this](const machine::ServiceCall& call) {
      if (KeyMouse::reads_buttons(call)) mouse_.before_read(frame_);
    });
    machine_.mouse_driver().set_position(165, 120);
  }

  Read read() {
    const platform::mouse::State s = machine_.mouse_driver().read();
    return {s.buttons, s.x, s.y};
  }
  // One pass of the main loop with nothing to do: the frame's read, its
  // retrace, the loop's read. Returns the loop's.
  Read idle_pass() {
    read();
    ++frame_;
    return read();
  }
  // A page's reveal: 17 frames of one read each, the retrace after it.
  std::vector<Read> reveal() {
    std::vector<Read> reads;
    for (int band = 0; band < 17; ++band) {
      reads.push_back(read());
      ++frame_;
    }
    return reads;
  }

  machine::Machine machine_;
  KeyMouse mouse_{machine_};
  uint64_t frame_ = 1;
};

const Read prev_arrow{1, display::prev_arrow_field.centre_x(),
                      display::prev_arrow_field.centre_y()};
const Read next_arrow{1, display::next_arrow_field.centre_x(),
                      display::next_arrow_field.centre_y()};

TEST_F(KeyMouseTest, AKeyIsOneShortClickOnItsArrowAndTheCursorGoesBack) {
  EXPECT_TRUE(display::prev_arrow_field.contains(prev_arrow.x, prev_arrow.y));
  EXPECT_TRUE(display::next_arrow_field.contains(next_arrow.x, next_arrow.y));
  struct Case {
    KeyAction key;
    Read seen;
  };
  for (const Case& c :
       {Case{KeyAction::previous_page, prev_arrow}, Case{KeyAction::next_page, next_arrow},
        Case{KeyAction::back, {2, 165, 120}}, Case{KeyAction::click, {1, 165, 120}}}) {
    read();  // the frame's read, then the retrace: the key comes while it waits
    mouse_.press(c.key);
    ++frame_;
    EXPECT_EQ(read(), c.seen) << "the main loop's read";
    // The page changes: the reveal's reads, and the main loop's after it,
    // see the cursor back and no button.
    for (const Read& r : reveal()) EXPECT_EQ(r, (Read{0, 165, 120}));
    EXPECT_EQ(read(), (Read{0, 165, 120}));
    EXPECT_TRUE(mouse_.idle());
  }
  // Nothing happened on the screen either (an arrow at the end of its range).
  mouse_.press(KeyAction::next_page);
  EXPECT_EQ(idle_pass(), next_arrow);
  EXPECT_EQ(idle_pass(), (Read{0, 165, 120}));
}

TEST_F(KeyMouseTest, AKeyDuringARevealIsHeldUntilTheMainLoopReadsIt) {
  read();
  mouse_.press(KeyAction::back);
  ++frame_;
  EXPECT_EQ(read(), (Read{2, 165, 120}));  // the loop's read: a page change
  mouse_.press(KeyAction::next_page);      // pressed during its reveal
  // The first click is let go and the next one starts at once.
  for (const Read& r : reveal()) EXPECT_EQ(r, next_arrow);
  EXPECT_EQ(read(), next_arrow) << "the main loop's read after the reveal";
  EXPECT_EQ(read(), (Read{0, 165, 120}));
}

TEST_F(KeyMouseTest, ThePointerAndTheHostsButtonsMeetTheKeys) {
  mouse_.move_pointer(200, 100);  // no key: the cursor goes there at once
  EXPECT_EQ(idle_pass(), (Read{0, 200, 100}));
  // Moved while a key's click holds the cursor: that is where it goes back.
  read();
  mouse_.press(KeyAction::previous_page);
  ++frame_;
  mouse_.move_pointer(250, 80);
  EXPECT_EQ(read(), prev_arrow);
  EXPECT_EQ(read(), (Read{0, 250, 80}));
  // A button of the host's held with a key's.
  mouse_.set_buttons(4);
  mouse_.press(KeyAction::back);
  ++frame_;
  EXPECT_EQ(read(), (Read{6, 250, 80}));
  EXPECT_EQ(read(), (Read{4, 250, 80}));
  mouse_.set_buttons(0);
  EXPECT_EQ(idle_pass(), (Read{0, 250, 80}));
}

TEST_F(KeyMouseTest, KeysWaitTheirTurnAndTheProgramsSetUpDoesNotMoveAClick) {
  // Pressed before the program has set its mouse up: the click starts at
  // its first read, after the set-up's position.
  mouse_.press(KeyAction::next_page);
  machine_.mouse_driver().reset();
  machine_.mouse_driver().set_position(165, 120);
  for (const Read& r : reveal()) EXPECT_EQ(r, next_arrow);
  EXPECT_EQ(read(), next_arrow);
  EXPECT_EQ(read(), (Read{0, 165, 120}));
  // Six keys at once: the first four, each read by one main-loop pass.
  for (int i = 0; i < 6; ++i) mouse_.press(i % 2 == 0 ? KeyAction::previous_page : KeyAction::back);
  std::vector<Read> loop_reads;
  for (int pass = 0; pass < 12; ++pass) loop_reads.push_back(idle_pass());
  const Read none{0, 165, 120}, back{2, 165, 120};
  EXPECT_EQ(loop_reads, (std::vector<Read>{prev_arrow, back, prev_arrow, back, none, none, none,
                                           none, none, none, none, none}));
  EXPECT_TRUE(mouse_.idle());
}

TEST_F(KeyMouseTest, AClickNoMainLoopReadsIsLetGoAfterASecond) {
  mouse_.press(KeyAction::back);
  uint64_t released_after = 0;
  for (uint64_t frames = 0; frames < 2 * KeyMouse::max_hold_frames && released_after == 0;
       ++frames, ++frame_) {
    if (read().buttons == 0) released_after = frames;
  }
  EXPECT_EQ(released_after, KeyMouse::max_hold_frames);
}

}  // namespace
}  // namespace host
