// The screen fields the mouse acts on, bounds inclusive, in the 320 x 200
// pixels of the cursor's top left corner. Header only: the hosts read it
// too, to aim their keys at the arrows.
#pragma once

#include <cstdint>

namespace display {

struct ScreenField {
  uint16_t x_min;
  uint16_t x_max;
  uint16_t y_min;
  uint16_t y_max;
  constexpr bool contains(uint16_t x, uint16_t y) const {
    return x >= x_min && x <= x_max && y >= y_min && y <= y_max;
  }
  constexpr uint16_t centre_x() const {
    return static_cast<uint16_t>((x_min + x_max) / 2);
  }
  constexpr uint16_t centre_y() const {
    return static_cast<uint16_t>((y_min + y_max) / 2);
  }
};
inline constexpr ScreenField prev_arrow_field{2, 21, 78, 110};
inline constexpr ScreenField next_arrow_field{2, 21, 138, 170};
inline constexpr ScreenField contents_area{42, 304, 57, 195};

}  // namespace display
