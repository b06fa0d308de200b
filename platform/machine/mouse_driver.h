// The mouse driver's state behind INT 33h: position and ranges in the
// 320 x 200 pixel units the program uses, the buttons as the host reports
// them. Positions always lie inside the ranges.
#pragma once

#include <cstdint>

#include "platform/mouse.h"

namespace machine {

class MouseDriver {
 public:
  explicit MouseDriver(uint16_t buttons) : button_count_(buttons) {}

  // 0000h: position to the centre, ranges to the whole screen.
  platform::mouse::ResetResult reset();
  platform::mouse::State read() const;
  void set_position(int x, int y);  // clamped to the ranges
  // A range given with its ends swapped is taken the right way round.
  void set_horizontal_range(int minimum, int maximum);
  void set_vertical_range(int minimum, int maximum);

  void move(int dx, int dy) { set_position(x_ + dx, y_ + dy); }
  void set_buttons(uint16_t buttons) { buttons_ = buttons & 0x07; }

 private:
  uint16_t button_count_;
  uint16_t buttons_ = 0;
  int x_ = 160;
  int y_ = 100;
  int min_x_ = 0;
  int max_x_ = 319;
  int min_y_ = 0;
  int max_y_ = 199;
};

}  // namespace machine
