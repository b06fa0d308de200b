/*
 * Opens SDL2 with dlopen and looks up each function of the list by name. The caller's table is
 * replaced only when all were found, and the handle stays open so that the pointers remain valid.
 */
#include "platform/host/sdl_library.h"

#include <dlfcn.h>

namespace host {
namespace {

SdlLibrary loaded;

}  // namespace

std::string open_sdl_library(const char* file, SdlLibrary& table) {
  void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    return std::string("no window: cannot load SDL2 (") +
           (why != nullptr ? why : file) + "); install it, or use --headless";
  }
  SdlLibrary found;
  std::string missing;
#define DM_SDL_LOOK_UP(name)                                                \
  found.name =                                                              \
      reinterpret_cast<decltype(found.name)>(dlsym(library, "SDL_" #name)); \
  if (found.name == nullptr && missing.empty()) missing = "SDL_" #name;
  DM_SDL_FUNCTIONS(DM_SDL_LOOK_UP)
#undef DM_SDL_LOOK_UP
  if (!missing.empty()) {
    dlclose(library);
    return std::string("no window: ") + file + " has no " + missing +
           " (SDL 2.0.7 or later is needed)";
  }
  table = found;
  return "";
}

std::string load_sdl() {
  // The static's initialiser runs once, even with several threads calling; a failure is kept and
  // returned again without another try.
  static const std::string error = open_sdl_library(sdl_library_file, loaded);
  return error;
}

const SdlLibrary& sdl() { return loaded; }

}  // namespace host
