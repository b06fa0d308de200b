/*
 * Keeps a clamped pointer position and latches button presses until they are read; moves and range
 * changes all go through set_position.
 */
#include "platform/machine/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace machine {

platform::mouse::ResetResult MouseDriver::reset() {
  min_x_ = 0;
  max_x_ = 319;
  min_y_ = 0;
  max_y_ = 199;
  x_ = 160;
  y_ = 100;
  unread_ = 0;
  return {0xFFFF, button_count_};
}

platform::mouse::State MouseDriver::read() {
  const uint16_t buttons = held_ | unread_;
  unread_ = 0;
  return {buttons, static_cast<uint16_t>(x_), static_cast<uint16_t>(y_)};
}

void MouseDriver::set_buttons(uint16_t buttons) {
  buttons &= 0x07;
  // Only buttons going from up to down are latched: with 1 held, a report of 3 adds 2.
  unread_ |= buttons & static_cast<uint16_t>(~held_);
  held_ = buttons;
}

void MouseDriver::set_position(int x, int y) {
  x_ = std::clamp(x, min_x_, max_x_);
  y_ = std::clamp(y, min_y_, max_y_);
}

void MouseDriver::set_horizontal_range(int minimum, int maximum) {
  if (minimum > maximum) std::swap(minimum, maximum);
  min_x_ = minimum;
  max_x_ = maximum;
  // The new range may exclude the old position: with 0 to 100, x 160 becomes 100.
  set_position(x_, y_);
}

void MouseDriver::set_vertical_range(int minimum, int maximum) {
  if (minimum > maximum) std::swap(minimum, maximum);
  min_y_ = minimum;
  max_y_ = maximum;
  set_position(x_, y_);
}

}  // namespace machine
