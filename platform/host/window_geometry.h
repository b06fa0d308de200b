// Where the 320 x 200 screen goes in a window: scaled to the 4:3 of a real
// monitor, as large as fits, centred, with black bars on the other sides.
#pragma once

#include <cstdint>

namespace host {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

constexpr bool operator==(Rect a, Rect b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The picture's place in a window of `width` x `height`.
Rect letterbox(int width, int height);

struct ScreenPoint {
  uint16_t x = 0;  // 0 to 319
  uint16_t y = 0;  // 0 to 199
};

// The window's size at start: `scale` times 320 x 240, or the largest scale
// (at least 1) whose window fits a desktop of `usable_width` x
// `usable_height`.
int fitting_scale(int scale, int usable_width, int usable_height);

// The screen pixel under window point (x, y); points on the bars go to the
// nearest edge pixel.
ScreenPoint window_to_screen(Rect picture, int x, int y);

}  // namespace host
