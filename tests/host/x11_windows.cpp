#include "tests/host/x11_windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace host::test {
namespace {

// A window may go away while the tree is walked (the host creates and
// destroys windows of its own): such requests fail, and the default handler
// would end the test process. Errors are ignored; the calls report failure.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

Display* open_display(const std::string& display) {
  XSetErrorHandler(ignore_x_error);
  return XOpenDisplay(display.c_str());
}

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
  Display* x = open_display(display);
  if (x == nullptr) return false;
  const bool found = find_window(x, DefaultRootWindow(x), title) != 0;
  XCloseDisplay(x);
  return found;
}

bool x11_close_window(const std::string& display, const std::string& title) {
  Display* x = open_display(display);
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

bool x11_capture_window(const std::string& display, const std::string& title,
                        WindowPixels& pixels) {
  Display* x = open_display(display);
  if (x == nullptr) return false;
  const Window window = find_window(x, DefaultRootWindow(x), title);
  XWindowAttributes attributes{};
  bool ok = window != 0 && XGetWindowAttributes(x, window, &attributes) != 0 &&
            attributes.map_state == IsViewable;
  // Read the window's place off the root window, which is always viewable.
  int left = 0, top = 0;
  Window child = 0;
  if (ok) {
    ok = XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &left, &top,
                               &child) != 0;
  }
  XImage* image = nullptr;
  if (ok) {
    image = XGetImage(x, DefaultRootWindow(x), left, top,
                      static_cast<unsigned>(attributes.width),
                      static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    ok = image != nullptr;
  }
  if (ok) {
    pixels.width = attributes.width;
    pixels.height = attributes.height;
    pixels.rgb.resize(static_cast<size_t>(pixels.width) * pixels.height * 3);
    size_t at = 0;
    for (int row = 0; row < pixels.height; ++row) {
      for (int column = 0; column < pixels.width; ++column) {
        const unsigned long value = XGetPixel(image, column, row);
        pixels.rgb[at++] = static_cast<unsigned char>((value & image->red_mask) >> 16);
        pixels.rgb[at++] = static_cast<unsigned char>((value & image->green_mask) >> 8);
        pixels.rgb[at++] = static_cast<unsigned char>(value & image->blue_mask);
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(x);
  return ok;
}

}  // namespace host::test
