// The window: the screen in a resizable window, letterboxed at 4:3, and the
// host's mouse over it. SDL wants this on the main thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/window_geometry.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace host {

struct WindowInput {
  bool close = false;     // the window was closed
  bool moved = false;     // the pointer moved over the picture
  ScreenPoint position;   // where, in screen pixels
  uint16_t buttons = 0;   // held: bit 0 left, 1 right, 2 middle
  bool redraw = false;    // the window was exposed or resized
};

class SdlWindow {
 public:
  SdlWindow() = default;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  ~SdlWindow();

  // Returns "" or why the window could not be opened.
  std::string open(int scale, bool fullscreen);
  // 320 x 200 pixels of 0xAARRGGBB.
  void present(const uint32_t* argb);
  // Handles the pending window events, first waiting up to `timeout_ms` for
  // one (0: no wait). The button word and position keep their values between
  // calls; `moved` and `redraw` tell of this call only.
  const WindowInput& poll(int timeout_ms = 0);

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  WindowInput input_;
  bool video_started_ = false;
};

}  // namespace host
