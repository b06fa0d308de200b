// Mouse navigation: the page variables, the screen fields and the actions.
#pragma once

#include <cstdint>

#include "display/screen_fields.h"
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
