// Asking a private X server about the host's window, and asking the window
// to close as a window manager does (kept apart: Xlib's macros clash with
// GoogleTest).
//
// Xlib has no timeout: a stalled server would hold a test in XOpenDisplay or
// in a reply for good. Every call here therefore runs in a forked copy of the
// test process, connects afresh, and is given up (the copy killed) after
// `x11_call_ms`; a call given up reports failure like any other.
#pragma once

#include <string>
#include <vector>

namespace host::test {

inline constexpr int x11_call_ms = 10'000;

// True when the display accepts a client and answers it.
bool x11_display_answers(const std::string& display);

bool x11_window_exists(const std::string& display, const std::string& title);
// Sends WM_DELETE_WINDOW; false when no such window is there.
bool x11_close_window(const std::string& display, const std::string& title);

// Sends the window a press and a release of the key named `keysym` (X's
// names: "Right", "Prior", "space"), as the server would on a key stroke,
// with a Control key `modifier` ("Control_L") held around it when named;
// false when no such window is there.
bool x11_press_key(const std::string& display, const std::string& title, const std::string& keysym,
                   const std::string& modifier = "");

// What the window shows now, as 8-bit red, green, blue, row by row; false
// when no such window is there or it cannot be read.
struct WindowPixels {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};
// The clipboard's text (UTF-8), asked of its owner; false when there is none
// or the owner does not answer.
bool x11_clipboard_text(const std::string& display, std::string& text);

bool x11_capture_window(const std::string& display, const std::string& title, WindowPixels& pixels);

}  // namespace host::test
