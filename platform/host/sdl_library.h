// SDL2, opened at run time when a window is asked for: the executable does
// not link it, so a headless run loads no window or audio library. The
// window host calls SDL only through this table, whose entries have the
// types of SDL's own declarations.
#pragma once

#include <SDL.h>

#include <string>

namespace host {

// The SDL functions the window host uses, without their SDL_ prefix.
// One entry a line, kept so (clang-format would stack them).
// clang-format off
#define DM_SDL_FUNCTIONS(X) \
  X(GetError)               \
  X(SetHint)                \
  X(InitSubSystem)          \
  X(QuitSubSystem)          \
  X(GetCurrentVideoDriver)  \
  X(GetDisplayUsableBounds) \
  X(CreateWindow)           \
  X(DestroyWindow)          \
  X(GetWindowSize)          \
  X(GetWindowFlags)         \
  X(SetWindowFullscreen)    \
  X(ShowCursor)             \
  X(StopTextInput)          \
  X(CreateRenderer)         \
  X(DestroyRenderer)        \
  X(GetRendererOutputSize)  \
  X(SetRenderDrawColor)     \
  X(RenderClear)            \
  X(RenderCopy)             \
  X(RenderPresent)          \
  X(CreateTexture)          \
  X(DestroyTexture)         \
  X(UpdateTexture)          \
  X(PollEvent)              \
  X(WaitEventTimeout)       \
  X(PushEvent)              \
  X(GetKeyName)             \
  X(OpenAudioDevice)        \
  X(PauseAudioDevice)       \
  X(CloseAudioDevice)       \
  X(NewAudioStream)         \
  X(FreeAudioStream)        \
  X(AudioStreamPut)         \
  X(AudioStreamGet)         \
  X(AudioStreamAvailable)   \
  X(SetClipboardText)
// clang-format on

struct SdlLibrary {
#define DM_SDL_ENTRY(name) decltype(&::SDL_##name) name = nullptr;
  DM_SDL_FUNCTIONS(DM_SDL_ENTRY)
#undef DM_SDL_ENTRY
};

// The shared library's name (its soname).
inline constexpr const char* sdl_library_file = "libSDL2-2.0.so.0";

// Opens `file` and fills `table`; "" or the one line that says why not (the
// library is missing, or lacks a function). The library stays loaded.
std::string open_sdl_library(const char* file, SdlLibrary& table);

// Opens SDL2 once for the process; "" or why it could not be opened.
std::string load_sdl();
// The table load_sdl() filled; only after it returned "".
const SdlLibrary& sdl();

}  // namespace host
