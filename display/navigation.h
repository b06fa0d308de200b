// Mouse navigation: the page variables, the screen fields and the actions.
#pragma once

#include <cstdint>

#include "platform/mouse.h"

namespace display {

// The page on show and the range the arrows move in. They start on the first
// contents page with the two contents pages as the range.
struct PageVariables {
  uint16_t current_page = 0;
  uint16_t article_first_page = 0;
  uint16_t article_last_page = 1;
};
extern PageVariables page_variables;

// A screen field, bounds inclusive.
struct ScreenField {
  uint16_t x_min;
  uint16_t x_max;
  uint16_t y_min;
  uint16_t y_max;
  constexpr bool contains(uint16_t x, uint16_t y) const {
    return x >= x_min && x <= x_max && y >= y_min && y <= y_max;
  }
};
inline constexpr ScreenField prev_arrow_field{2, 21, 78, 110};
inline constexpr ScreenField next_arrow_field{2, 21, 138, 170};
inline constexpr ScreenField contents_area{42, 304, 57, 195};

enum class MouseButton : uint16_t {
  left = 0x01,
  right = 0x02,
  middle = 0x04,
};

// The actions of one poll, each given the buttons and the position.
void on_right_button(const platform::mouse::State& mouse);
void on_prev_arrow(const platform::mouse::State& mouse);
void on_next_arrow(const platform::mouse::State& mouse);
void on_contents_click(const platform::mouse::State& mouse);

}  // namespace display
