#include "tests/host/x11_windows.h"

#include <X11/Xlib.h>

namespace host::test {
namespace {

Window find_window(Display* x, Window under, const std::string& title) {
  char* name = nullptr;
  if (XFetchName(x, under, &name) != 0 && name != nullptr) {
    const bool match = title == name;
    XFree(name);
    if (match) return under;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(x, under, &root, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count && found == 0; ++i)
      found = find_window(x, children[i], title);
    if (children != nullptr) XFree(children);
  }
  return found;
}

}  // namespace

bool x11_window_exists(const std::string& display, const std::string& title) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  const bool found = find_window(x, DefaultRootWindow(x), title) != 0;
  XCloseDisplay(x);
  return found;
}

bool x11_close_window(const std::string& display, const std::string& title) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  const Window window = find_window(x, DefaultRootWindow(x), title);
  if (window != 0) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] =
        static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &event);
    XFlush(x);
  }
  XCloseDisplay(x);
  return window != 0;
}

}  // namespace host::test
