// Looking for the host's window on an X server and asking it to close, as a
// window manager does (kept apart: Xlib's macros clash with GoogleTest).
#pragma once

#include <string>

namespace host::test {

bool x11_window_exists(const std::string& display, const std::string& title);
// Sends WM_DELETE_WINDOW; false when no such window is there.
bool x11_close_window(const std::string& display, const std::string& title);

}  // namespace host::test
