/*
 * Acts as a short-lived X client that finds a window by its exact title, sends it close and key
 * events, reads its pixels, and fetches the clipboard's text. Each public function hands a job to
 * with_display, which opens the connection inside the process forked by watched; the job's answer
 * comes back as raw bytes through a pipe. An empty string means success with nothing to add,
 * std::nullopt means failure, and the callers turn the two into true and false. The job works in
 * the copy's memory, so only the bytes it returns reach the test. No connection or window id
 * outlives a call, so each call looks its window up again.
 */
#include "tests/host/x11_windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>

namespace host::test {
namespace {

using Clock = std::chrono::steady_clock;

// What a watched call sends back: bytes, or nothing when it failed.
using Answer = std::optional<std::string>;

// Runs `work` in a forked copy of this process and returns what it sent
// back through a pipe; nothing when it failed or did not finish within
// `timeout_ms` (it is killed then). The copy leaves by _exit: no exit
// handlers, no leak check, no test framework output of its own.
Answer watched(const std::function<Answer()>& work, int timeout_ms = x11_call_ms) {
  int pipe_ends[2];
  // O_CLOEXEC keeps both ends out of programs started by exec: one holding the write end open
  // would delay the end-of-file the reader waits for.
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    close(pipe_ends[0]);
    const Answer answer = work();
    // The exit status carries failure, so an answer of zero bytes stays distinct from no answer.
    if (!answer) _exit(1);
    // write may take fewer bytes than offered, and blocks while the pipe is full, as a window's
    // pixels can make it. The parent therefore reads first and waits for the exit afterwards.
    for (size_t sent = 0; sent < answer->size();) {
      const ssize_t n = write(pipe_ends[1], answer->data() + sent, answer->size() - sent);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _exit(1);
      sent += static_cast<size_t>(n);
    }
    _exit(0);
  }
  // Without this the parent would itself hold the write end open, and read would never report
  // end-of-file.
  close(pipe_ends[1]);
  std::string bytes;
  bool complete = false;
  // One deadline covers the whole call: each pass polls only for what is left, so a slow trickle
  // of bytes can't extend it.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd readable{pipe_ends[0], POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[65536];
    const ssize_t n = read(pipe_ends[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {  // the copy closed its end: done, or dead
      complete = n == 0;
      break;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  close(pipe_ends[0]);
  // The kill must come before waitpid, which would otherwise block for as long as a stuck copy
  // lives.
  if (!complete) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // End-of-file alone proves little, since a copy that crashes halfway through its answer closes
  // the pipe too. Only exit status 0 says that all bytes were sent.
  if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return bytes;
}

// A window may go away while the tree is walked (the host creates and
// destroys windows of its own): such requests fail, and the default handler
// would end the process. Errors are ignored; the calls report failure.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// Runs `work` on a fresh connection to `display`, in a watched copy.
Answer with_display(const std::string& display, const std::function<Answer(Display*)>& work) {
  return watched([&]() -> Answer {
    // Set inside the copy, so the test process keeps its own handler.
    XSetErrorHandler(ignore_x_error);
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) return std::nullopt;
    Answer answer = work(x);
    XCloseDisplay(x);
    return answer;
  });
}

// Searches depth first, testing `under` before its children, and returns the first window whose
// name equals `title` exactly, or 0. A window that vanishes during the walk fails its requests and
// counts as no match.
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

// Packs the answer as two native ints, width and height, then three bytes a pixel. With 4-byte
// ints a 2 x 1 window gives 8 + 6 = 14 bytes. As the picture is taken from the root window,
// anything lying over the window is in it too.
Answer capture(Display* x, const std::string& title) {
  const Window window = find_window(x, DefaultRootWindow(x), title);
  XWindowAttributes attributes{};
  if (window == 0 || XGetWindowAttributes(x, window, &attributes) == 0 ||
      attributes.map_state != IsViewable)
    return std::nullopt;
  // Read the window's place off the root window, which is always viewable.
  int left = 0, top = 0;
  Window child = 0;
  // The position in `attributes` is relative to the parent, so the window's corner 0,0 is
  // translated to root coordinates, which holds for nested windows as well.
  if (XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &left, &top, &child) == 0)
    return std::nullopt;
  XImage* image =
      XGetImage(x, DefaultRootWindow(x), left, top, static_cast<unsigned>(attributes.width),
                static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  // A window reaching past the screen's edge also ends here: the server refuses a rectangle not
  // wholly inside the root window.
  if (image == nullptr) return std::nullopt;
  const int size[2] = {attributes.width, attributes.height};
  std::string bytes(reinterpret_cast<const char*>(size), sizeof size);
  bytes.reserve(bytes.size() + static_cast<size_t>(size[0]) * size[1] * 3);
  for (int row = 0; row < size[1]; ++row) {
    for (int column = 0; column < size[0]; ++column) {
      const unsigned long value = XGetPixel(image, column, row);
      // The shifts fit masks of 0xFF0000, 0x00FF00 and 0x0000FF: the pixel 0x123456 becomes 0x12,
      // 0x34, 0x56.
      bytes += static_cast<char>((value & image->red_mask) >> 16);
      bytes += static_cast<char>((value & image->green_mask) >> 8);
      bytes += static_cast<char>(value & image->blue_mask);
    }
  }
  XDestroyImage(image);
  return bytes;
}

// Asks the CLIPBOARD selection's owner for UTF8_STRING into a window of our
// own, as a pasting program does.
Answer clipboard(Display* x) {
  const Atom selection = XInternAtom(x, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
  const Atom property = XInternAtom(x, "DM_PASTE", False);
  if (XGetSelectionOwner(x, selection) == None) return std::nullopt;
  // Never mapped: it only gives the owner a window on which to store the property.
  const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(x, selection, utf8, property, window, CurrentTime);
  XEvent event{};
  do {
    XNextEvent(x, &event);  // the watch gives up on an owner that never answers
  } while (event.type != SelectionNotify);
  // None here means that the conversion was refused, for example because the owner has no
  // UTF8_STRING to give.
  if (event.xselection.property == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts four-byte units, so 1 << 20 asks for up to 4 MiB.
  if (XGetWindowProperty(x, window, property, 0, 1 << 20, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) != Success ||
      data == nullptr)
    return std::nullopt;
  std::string text(reinterpret_cast<const char*>(data), count);
  XFree(data);
  return text;
}

}  // namespace

// `text` is assigned only on success and keeps its old value otherwise.
bool x11_clipboard_text(const std::string& display, std::string& text) {
  const Answer answer = with_display(display, clipboard);
  if (!answer) return false;
  text = *answer;
  return true;
}

// The job is empty because XOpenDisplay already needs the server's reply to the connection set-up.
bool x11_display_answers(const std::string& display) {
  return with_display(display, [](Display*) -> Answer { return ""; }).has_value();
}

// Being mapped is not required, so a window created but not yet shown counts, although
// x11_capture_window would still fail on it.
bool x11_window_exists(const std::string& display, const std::string& title) {
  return with_display(display,
                      [&](Display* x) -> Answer {
                        if (find_window(x, DefaultRootWindow(x), title) == 0) return std::nullopt;
                        return "";
                      })
      .has_value();
}

// True means that the request was sent, not that the window has closed; the program may take its
// time or ignore it.
bool x11_close_window(const std::string& display, const std::string& title) {
  return with_display(display,
                      [&](Display* x) -> Answer {
                        const Window window = find_window(x, DefaultRootWindow(x), title);
                        if (window == 0) return std::nullopt;
                        XEvent event{};
                        event.xclient.type = ClientMessage;
                        event.xclient.window = window;
                        event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
                        event.xclient.format = 32;
                        event.xclient.data.l[0] =
                            static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
                        event.xclient.data.l[1] = CurrentTime;
                        // With an empty event mask the server delivers the event to the client
                        // that created the window, whatever events it selected.
                        XSendEvent(x, window, False, NoEventMask, &event);
                        // A round trip: the server has taken the event before the copy leaves.
                        XSync(x, False);
                        return "";
                      })
      .has_value();
}

// Also false when X doesn't know the name in `keysym` or a non-empty `modifier`; both are checked
// before anything is sent, so no key is left half pressed.
bool x11_press_key(const std::string& display, const std::string& title, const std::string& keysym,
                   const std::string& modifier) {
  return with_display(display,
                      [&](Display* x) -> Answer {
                        const Window window = find_window(x, DefaultRootWindow(x), title);
                        const KeySym symbol = XStringToKeysym(keysym.c_str());
                        const KeySym held =
                            modifier.empty() ? NoSymbol : XStringToKeysym(modifier.c_str());
                        if (window == 0 || symbol == NoSymbol) return std::nullopt;
                        if (!modifier.empty() && held == NoSymbol) return std::nullopt;
                        XEvent event{};
                        event.xkey.display = x;
                        event.xkey.window = window;
                        event.xkey.root = DefaultRootWindow(x);
                        event.xkey.time = CurrentTime;
                        event.xkey.same_screen = True;
                        // Reuses the one event, changing only key code, type and state; the mask
                        // must match the type for the window's key selection to receive it.
                        const auto send = [&](KeySym key, int type, unsigned int state) {
                          event.xkey.keycode = XKeysymToKeycode(x, key);
                          event.xkey.type = type;
                          event.xkey.state = state;
                          XSendEvent(x, window, True,
                                     type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
                        };
                        // A key event's state describes the modifiers just before it. "Right" with
                        // "Control_L" therefore sends Control down with 0, then Right down, Right
                        // up and Control up, all three with ControlMask.
                        const unsigned int state = held == NoSymbol ? 0 : ControlMask;
                        if (held != NoSymbol) send(held, KeyPress, 0);
                        send(symbol, KeyPress, state);
                        send(symbol, KeyRelease, state);
                        if (held != NoSymbol) send(held, KeyRelease, state);
                        XSync(x, False);
                        return "";
                      })
      .has_value();
}

// Unpacks what capture packed, and leaves `pixels` untouched on failure.
bool x11_capture_window(const std::string& display, const std::string& title,
                        WindowPixels& pixels) {
  const Answer bytes = with_display(display, [&](Display* x) { return capture(x, title); });
  int size[2] = {0, 0};
  if (!bytes || bytes->size() < sizeof size) return false;
  std::memcpy(size, bytes->data(), sizeof size);
  const size_t pixel_bytes = static_cast<size_t>(size[0]) * static_cast<size_t>(size[1]) * 3;
  // Both sizes are tested before the length, so a product wrapped by a negative size is never
  // relied on. For 2 x 1 the length must be exactly 8 + 6 bytes.
  if (size[0] <= 0 || size[1] <= 0 || bytes->size() != sizeof size + pixel_bytes) return false;
  pixels.width = size[0];
  pixels.height = size[1];
  pixels.rgb.assign(bytes->begin() + sizeof size, bytes->end());
  return true;
}

}  // namespace host::test
