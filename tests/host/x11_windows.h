// Looking for the host's window on an X server and asking it to close, as a
// window manager does (kept apart: Xlib's macros clash with GoogleTest).
#pragma once

#include <string>
#include <vector>

namespace host::test {

bool x11_window_exists(const std::string& display, const std::string& title);
// Sends WM_DELETE_WINDOW; false when no such window is there.
bool x11_close_window(const std::string& display, const std::string& title);

// What the window shows now, as 8-bit red, green, blue, row by row; false
// when no such window is there or it cannot be read.
struct WindowPixels {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};
bool x11_capture_window(const std::string& display, const std::string& title,
                        WindowPixels& pixels);

}  // namespace host::test
