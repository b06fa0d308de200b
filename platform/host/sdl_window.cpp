/*
 * Shows the 320 x 200 picture in an SDL window and gathers the host's input for it. open() builds
 * window, renderer and texture in that order, and present() and poll() rely on its success.
 * Drawing and pointer positions both go through the same letterbox calculation, so a click lands
 * on the pixel seen under it. poll() empties the event queue into one WindowInput that the object
 * owns, and the next poll() overwrites it.
 */
#include "platform/host/sdl_window.h"

#include <cstdlib>
#include <cstring>

#include "platform/host/quiet_stderr.h"
#include "platform/host/screen_image.h"
#include "platform/host/sdl_library.h"

namespace host {
namespace {

// The bits follow WindowInput's button word, not SDL's numbering, where the middle button comes
// before the right. Other buttons give 0, which changes nothing in the word.
uint16_t button_bit_of(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    default:
      return 0;
  }
}

// SDL falls back to drivers that show nothing when no display answers; the
// window host takes them only when asked for by name.
bool shows_nothing(const char* driver) {
  if (driver == nullptr) return true;
  if (std::strcmp(driver, "offscreen") != 0 &&
      std::strcmp(driver, "dummy") != 0)
    return false;
  // Naming the driver in the environment makes it acceptable, as for a test without a display.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked == nullptr || std::strcmp(asked, driver) != 0;
}

bool is_alt_enter(const SDL_KeyboardEvent& key) {
  return (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER) &&
         (key.keysym.mod & KMOD_ALT) != 0;
}

// Ctrl+C, as a text view copies (the key's place on the keyboard's layout).
bool is_copy(const SDL_KeyboardEvent& key) {
  return key.keysym.sym == SDLK_c && (key.keysym.mod & KMOD_CTRL) != 0 &&
         (key.keysym.mod & (KMOD_ALT | KMOD_SHIFT)) == 0;
}

}  // namespace

SdlWindow::~SdlWindow() {
  if (!video_started_) return;
  const SdlLibrary& s = sdl();
  // Released in the reverse order of creation: the texture belongs to the renderer, and the
  // renderer draws into the window.
  if (texture_ != nullptr) s.DestroyTexture(texture_);
  if (renderer_ != nullptr) s.DestroyRenderer(renderer_);
  if (window_ != nullptr) s.DestroyWindow(window_);
  QuietStderr quiet;
  s.QuitSubSystem(SDL_INIT_VIDEO);
}

std::string SdlWindow::open(int scale, bool fullscreen) {
  if (const std::string error = load_sdl(); !error.empty()) return error;
  const SdlLibrary& s = sdl();
  // Defaults that SDL's environment variables of the same names override.
  s.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The hints come before the subsystem starts and the renderer and texture are created, as SDL
  // reads them at those points.
  s.SetHint(SDL_HINT_RENDER_DRIVER, "software");
  s.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // no GL behind it
  s.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  s.SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");

  QuietStderr quiet;
  if (s.InitSubSystem(SDL_INIT_VIDEO) != 0)
    return std::string("no video: ") + s.GetError();
  // From here on the destructor has something to undo, also when a later step of open() fails and
  // returns early.
  video_started_ = true;
  if (shows_nothing(s.GetCurrentVideoDriver()))
    return "no display (set DISPLAY, or use --headless)";
  // No larger than the desktop (less its panels) holds.
  SDL_Rect desktop{};
  // If the bounds cannot be had, the scale asked for stands.
  if (s.GetDisplayUsableBounds(0, &desktop) == 0 && desktop.w > 0)
    scale = fitting_scale(scale, desktop.w, desktop.h);
  scale_ = scale;
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // 320 x 200 shown at 4:3 is 320 x 240 square pixels.
  window_ = s.CreateWindow(DM_ISSUE_TITLE, SDL_WINDOWPOS_CENTERED,
                           SDL_WINDOWPOS_CENTERED, screen_width * scale,
                           240 * scale, flags);
  if (window_ == nullptr) return std::string("no window: ") + s.GetError();
  // The keyboard gives no text, only the host's keys.
  s.StopTextInput();
  renderer_ = s.CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) return std::string("no renderer: ") + s.GetError();
  texture_ =
      s.CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                      SDL_TEXTUREACCESS_STREAMING, screen_width, screen_height);
  if (texture_ == nullptr) return std::string("no texture: ") + s.GetError();
  // The program draws its own cursor; the host's pointer is hidden over the
  // window.
  s.ShowCursor(SDL_DISABLE);
  // Black stays the renderer's draw colour, so each RenderClear in present() also paints the bars
  // beside the picture.
  s.SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  s.RenderClear(renderer_);
  s.RenderPresent(renderer_);
  return "";
}

void SdlWindow::present(const uint32_t* argb) {
  const SdlLibrary& s = sdl();
  // The pitch is bytes per row: 320 pixels of 4 bytes, 1,280.
  s.UpdateTexture(texture_, nullptr, argb, screen_width * 4);
  int width = 0, height = 0;
  // Asked at every picture, because the window can be resized or go full screen in between.
  s.GetRendererOutputSize(renderer_, &width, &height);
  const Rect r = letterbox(width, height);
  const SDL_Rect destination{r.x, r.y, r.width, r.height};
  s.RenderClear(renderer_);
  s.RenderCopy(renderer_, texture_, nullptr, &destination);
  s.RenderPresent(renderer_);
}

std::string SdlWindow::copy_text(const std::string& utf8) {
  if (sdl().SetClipboardText(utf8.c_str()) == 0) return "";
  return sdl().GetError();
}

bool SdlWindow::fullscreen() const {
  // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so the test holds for the desktop mode that
  // toggle_fullscreen() sets.
  return (sdl().GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::toggle_fullscreen() {
  sdl().SetWindowFullscreen(window_,
                            fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // The picture area may have a new size, and a host that presents only changed pictures would
  // otherwise leave it undrawn.
  input_.redraw = true;
}

const WindowInput& SdlWindow::poll(int timeout_ms) {
  const SdlLibrary& s = sdl();
  // Cleared before any event is handled, since toggle_fullscreen() sets redraw from inside the
  // loop. close is not cleared: once set, it stays set.
  input_.moved = false;
  input_.redraw = false;
  input_.screenshots = 0;
  input_.copies = 0;
  input_.keys.clear();
  input_.button_changes.clear();
  SDL_Event event;
  // Only the first event is waited for; the loop then takes what is already queued without
  // waiting.
  bool have = timeout_ms > 0 ? s.WaitEventTimeout(&event, timeout_ms) == 1
                             : s.PollEvent(&event) == 1;
  for (; have; have = s.PollEvent(&event) == 1) {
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
      case SDL_KEYDOWN:
        // A held key repeats its key-down event; without this, holding Alt+Enter would flip full
        // screen back and forth.
        if (event.key.repeat != 0) break;
        if (is_alt_enter(event.key)) toggle_fullscreen();
        if (event.key.keysym.sym == SDLK_F12) ++input_.screenshots;
        if (is_copy(event.key)) ++input_.copies;
        // The toggle, F12 and copy have been dealt with above, so a combination such as Ctrl+C is
        // not also handed over as a plain key.
        if ((event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0)
          break;
        if (const auto action =
                window_key_action(s.GetKeyName(event.key.keysym.sym)))
          input_.keys.push_back(*action);
        break;
      case SDL_MOUSEMOTION: {
        int width = 0, height = 0;
        // SDL gives mouse positions in window units, which on a high-density display can differ
        // from the renderer's output pixels; hence the window's size here.
        s.GetWindowSize(window_, &width, &height);
        input_.position = window_to_screen(letterbox(width, height),
                                           event.motion.x, event.motion.y);
        input_.moved = true;
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const uint16_t bit = button_bit_of(event.button.button);
        const uint16_t before = input_.buttons;
        if (event.type == SDL_MOUSEBUTTONDOWN) {
          input_.buttons |= bit;
        } else {
          input_.buttons &= static_cast<uint16_t>(~bit);
        }
        // With right held (2), pressing and releasing left records 3, then 2. An event that leaves
        // the word as it was records nothing.
        if (input_.buttons != before)
          input_.button_changes.push_back(input_.buttons);
        break;
      }
      default:
        break;
    }
  }
  return input_;
}

}  // namespace host
