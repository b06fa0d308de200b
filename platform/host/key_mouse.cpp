/*
 * Feeds the machine's mouse with queued key actions, one click at a time, merged with the host's
 * own pointer and buttons. A key press is only queued; the hook before each button read starts the
 * waiting click, counts the reads that see it and ends it.
 */
#include "platform/host/key_mouse.h"

#include "display/screen_fields.h"

namespace host {
namespace {

constexpr uint16_t left_button = 1;
constexpr uint16_t right_button = 2;

}  // namespace

void KeyMouse::press(KeyAction action) {
  if (waiting_.size() >= max_waiting_keys) return;
  waiting_.push_back(action);
}

void KeyMouse::move_pointer(int x, int y) {
  if (click_) {
    click_->back_to = {x, y};
  } else {
    machine_.set_mouse_position(x, y);
  }
}

void KeyMouse::set_buttons(uint16_t buttons) {
  host_buttons_ = buttons;
  apply_buttons();
}

void KeyMouse::before_read(uint64_t frame) {
  if (click_) {
    Click& c = *click_;
    // The read before this one was the main loop's, and saw the button.
    const bool loop_read = c.reads > 0 && c.last_read_frame == frame;
    // A click started at frame 10 counts that read at once. A read at 11 keeps it held, and a
    // second read at 11 ends it. With one read a frame it ends at 80.
    if (loop_read || frame >= c.pressed_frame + max_hold_frames) {
      finish();
    } else {
      ++c.reads;
      c.last_read_frame = frame;
      return;
    }
  }
  // Also reached right after finish(), so the next waiting key starts within the same read.
  if (!waiting_.empty()) {
    start_next(frame);
    ++click_->reads;
    click_->last_read_frame = frame;
  }
}

void KeyMouse::start_next(uint64_t frame) {
  const KeyAction action = waiting_.front();
  waiting_.pop_front();
  Click c;
  // Taken before the cursor moves to an arrow, or finish() would put it back on the arrow.
  c.back_to = machine_.mouse_position();
  c.pressed_frame = frame;
  switch (action) {
    case KeyAction::previous_page:
      c.button = left_button;
      machine_.set_mouse_position(display::prev_arrow_field.centre_x(),
                                  display::prev_arrow_field.centre_y());
      break;
    case KeyAction::next_page:
      c.button = left_button;
      machine_.set_mouse_position(display::next_arrow_field.centre_x(),
                                  display::next_arrow_field.centre_y());
      break;
    case KeyAction::back:
      c.button = right_button;
      break;
    case KeyAction::click:
      c.button = left_button;
      break;
  }
  click_ = c;
  apply_buttons();
}

void KeyMouse::finish() {
  const machine::Machine::MousePosition back = click_->back_to;
  click_.reset();
  apply_buttons();
  machine_.set_mouse_position(back.x, back.y);
}

void KeyMouse::apply_buttons() {
  // The two sources are ORed, so ending a click leaves a button the host holds pressed.
  machine_.set_mouse_buttons(host_buttons_ | (click_ ? click_->button : 0));
}

}  // namespace host
