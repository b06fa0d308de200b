// The window: the screen in a resizable window, letterboxed at 4:3, and the
// host's mouse over it. SDL wants this on the main thread.
//
// The picture goes through SDL's software renderer unless SDL_RENDER_DRIVER
// names another: for a 320 x 200 picture shown only when it changed, that
// costs less than a GL context (no Mesa, no render threads, a fraction of the
// memory), and nothing waits for vertical sync.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/keys.h"
#include "platform/host/window_geometry.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace host {

struct WindowInput {
  bool close = false;    // the window was closed
  bool moved = false;    // the pointer moved over the picture
  ScreenPoint position;  // where, in screen pixels
  uint16_t buttons = 0;  // held now: bit 0 left, 1 right, 2 middle
  // The button word after each press and release, in the order they came, so
  // that a press and its release between two polls both reach the machine.
  std::vector<uint16_t> button_changes;
  bool redraw = false;          // the window was exposed, resized or toggled
  int screenshots = 0;          // times the screenshot key was pressed
  int copies = 0;               // times the copy key (Ctrl+C) was pressed
  std::vector<KeyAction> keys;  // the keys of keys.h pressed, in order
};

class SdlWindow {
 public:
  SdlWindow() = default;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  ~SdlWindow();

  // Returns "" or why the window could not be opened. The window is `scale`
  // times 320 x 240, or smaller where the desktop is: `scale()` says.
  std::string open(int scale, bool fullscreen);
  int scale() const { return scale_; }
  // 320 x 200 pixels of 0xAARRGGBB.
  void present(const uint32_t* argb);
  // Handles the pending window events, first waiting up to `timeout_ms` for
  // one (0: no wait). Alt+Enter switches full screen on or off here; the
  // keys of keys.h (without Ctrl, Alt or the system key, and not their
  // repeats) are handed over. The
  // button word and position keep their values between calls; the rest
  // tells of this call only.
  const WindowInput& poll(int timeout_ms = 0);
  bool fullscreen() const;
  // Puts UTF-8 text on the clipboard; "" or SDL's reason.
  std::string copy_text(const std::string& utf8);

 private:
  void toggle_fullscreen();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  WindowInput input_;
  bool video_started_ = false;
  int scale_ = 0;
};

}  // namespace host
