// Scripted mouse input: what the mouse does, retrace by retrace.
//
// A script is lines of "FRAME move X Y", "FRAME press BUTTON" or
// "FRAME release BUTTON" with BUTTON one of left, right, middle. FRAME is the
// retrace at whose start the event is applied (0: before the program starts);
// X and Y are the driver's pixel coordinates. '#' starts a comment; blank
// lines are allowed; the lines need not be in order of frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class MouseAction { move, press, release };
enum class MouseButton { left, right, middle };

struct MouseEvent {
  uint64_t frame = 0;
  MouseAction action = MouseAction::move;
  MouseButton button = MouseButton::left;  // press and release
  uint16_t x = 0;                          // move
  uint16_t y = 0;                          // move
};

struct ParsedMouseScript {
  std::vector<MouseEvent> events;  // sorted by frame, stable within a frame
  std::string error;               // empty: parsed; else "line N: ..."
};

ParsedMouseScript parse_mouse_script(std::string_view text);

// Bit of the driver's button word (bit 0 left, 1 right, 2 middle).
constexpr uint16_t button_bit(MouseButton button) {
  switch (button) {
    case MouseButton::left:
      return 1;
    case MouseButton::right:
      return 2;
    case MouseButton::middle:
      return 4;
  }
  return 0;
}

}  // namespace host
