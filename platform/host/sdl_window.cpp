#include "platform/host/sdl_window.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/host/screen_image.h"

namespace host {
namespace {

uint16_t button_bit_of(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
  }
}

// SDL falls back to drivers that show nothing when no display answers; the
// window host takes them only when asked for by name.
bool shows_nothing(const char* driver) {
  if (driver == nullptr) return true;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)
    return false;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked == nullptr || std::strcmp(asked, driver) != 0;
}

}  // namespace

SdlWindow::~SdlWindow() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string SdlWindow::open(int scale, bool fullscreen) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return std::string("no video: ") + SDL_GetError();
  video_started_ = true;
  if (shows_nothing(SDL_GetCurrentVideoDriver()))
    return "no display (set DISPLAY, or use --headless)";
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // 320 x 200 shown at 4:3 is 320 x 240 square pixels.
  window_ = SDL_CreateWindow("TORMIEL", SDL_WINDOWPOS_CENTERED,
                             SDL_WINDOWPOS_CENTERED, screen_width * scale,
                             240 * scale, flags);
  if (window_ == nullptr) return std::string("no window: ") + SDL_GetError();
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr)
    return std::string("no renderer: ") + SDL_GetError();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                               SDL_TEXTUREACCESS_STREAMING, screen_width,
                               screen_height);
  if (texture_ == nullptr) return std::string("no texture: ") + SDL_GetError();
  // The program draws its own cursor; the host's pointer is hidden over the
  // window.
  SDL_ShowCursor(SDL_DISABLE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  return "";
}

void SdlWindow::present(const uint32_t* argb) {
  SDL_UpdateTexture(texture_, nullptr, argb, screen_width * 4);
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const Rect r = letterbox(width, height);
  const SDL_Rect destination{r.x, r.y, r.width, r.height};
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &destination);
  SDL_RenderPresent(renderer_);
}

const WindowInput& SdlWindow::poll(int timeout_ms) {
  input_.moved = false;
  input_.redraw = false;
  SDL_Event event;
  bool have = timeout_ms > 0 ? SDL_WaitEventTimeout(&event, timeout_ms) == 1
                             : SDL_PollEvent(&event) == 1;
  for (; have; have = SDL_PollEvent(&event) == 1) {
    switch (event.type) {
      case SDL_QUIT:
        input_.close = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) input_.close = true;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          input_.redraw = true;
        break;
      case SDL_MOUSEMOTION: {
        int width = 0, height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        input_.position = window_to_screen(letterbox(width, height),
                                           event.motion.x, event.motion.y);
        input_.moved = true;
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        input_.buttons |= button_bit_of(event.button.button);
        break;
      case SDL_MOUSEBUTTONUP:
        input_.buttons &= static_cast<uint16_t>(~button_bit_of(event.button.button));
        break;
      default:
        break;
    }
  }
  return input_;
}

}  // namespace host
