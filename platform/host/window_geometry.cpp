/*
 * Fits a 4:3 picture into a window and maps window points back to screen pixels, in integer
 * arithmetic whose products are widened to 64 bits.
 */
#include "platform/host/window_geometry.h"

#include <algorithm>

#include "platform/host/screen_image.h"

namespace host {

Rect letterbox(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  Rect r;
  // Compares width / height with 4 / 3 without dividing: 1000 x 600 gives 3000 >= 2400, so the
  // picture is 800 x 600 at x = 100.
  if (int64_t{width} * 3 >= int64_t{height} * 4) {  // wide: bars left and right
    r.height = height;
    r.width = static_cast<int>(int64_t{height} * 4 / 3);
  } else {  // tall: bars above and below
    r.width = width;
    r.height = static_cast<int>(int64_t{width} * 3 / 4);
  }
  r.x = (width - r.width) / 2;
  r.y = (height - r.height) / 2;
  return r;
}

int fitting_scale(int scale, int usable_width, int usable_height) {
  const int fits = std::min(usable_width / screen_width, usable_height / 240);
  return std::max(1, std::min(scale, fits));
}

ScreenPoint window_to_screen(Rect picture, int x, int y) {
  if (picture.width <= 0 || picture.height <= 0) return {};
  const int64_t sx = (int64_t{x} - picture.x) * screen_width / picture.width;
  const int64_t sy = (int64_t{y} - picture.y) * screen_height / picture.height;
  // Clamping comes before the narrowing: a point left of the picture has a negative sx, which
  // would wrap to a large uint16_t.
  return {static_cast<uint16_t>(std::clamp<int64_t>(sx, 0, screen_width - 1)),
          static_cast<uint16_t>(std::clamp<int64_t>(sy, 0, screen_height - 1))};
}

}  // namespace host
