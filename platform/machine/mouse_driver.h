// The mouse driver's state behind INT 33h: position and ranges in the
// 320 x 200 pixel units the program uses, the buttons as the host reports
// them. Positions always lie inside the ranges.
//
// A program that polls the buttons (0003h) sees a press however short: a
// button pressed since the last read shows as held in the next read even
// when it was released before it, and the release shows from the read after.
// A button held down shows in every read.
#pragma once

#include <cstdint>

#include "platform/mouse.h"

namespace machine {

class MouseDriver {
 public:
  explicit MouseDriver(uint16_t buttons) : button_count_(buttons) {}

  // 0000h: position to the centre, ranges to the whole screen.
  platform::mouse::ResetResult reset();
  // 0003h: the buttons held, with those pressed since the last read.
  platform::mouse::State read();
  void set_position(int x, int y);  // clamped to the ranges
  // A range given with its ends swapped is taken the right way round.
  void set_horizontal_range(int minimum, int maximum);
  void set_vertical_range(int minimum, int maximum);

  void move(int dx, int dy) { set_position(x_ + dx, y_ + dy); }
  // The host's buttons now; call it at every press and release, in order.
  void set_buttons(uint16_t buttons);
  int x() const { return x_; }
  int y() const { return y_; }

 private:
  uint16_t button_count_;
  uint16_t held_ = 0;    // as the host reports them
  uint16_t unread_ = 0;  // pressed since the last read
  int x_ = 160;
  int y_ = 100;
  int min_x_ = 0;
  int max_x_ = 319;
  int min_y_ = 0;
  int max_y_ = 199;
};

}  // namespace machine
