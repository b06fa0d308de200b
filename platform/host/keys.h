// The keys of the window and of the web page. The PC's own keyboard stays
// masked, as the magazine has it: a host turns these keys into actions of
// the emulated mouse (key_mouse.h) and gives the program no key at all.
// Contents lines stay the mouse's (and the finger's).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class KeyAction {
  previous_page,  // a click on the upper arrow
  next_page,      // a click on the lower arrow
  back,           // a short right click: the contents, or on them the end
  click,          // a short left click where the cursor is (a finger's tap)
};

struct KeyBinding {
  std::string_view window_key;  // SDL's name of the key (SDL_GetKeyName)
  std::string_view page_key;    // the browser's (KeyboardEvent.key)
  KeyAction action;
};

inline constexpr KeyBinding key_bindings[] = {
    {"Left", "ArrowLeft", KeyAction::previous_page},
    {"PageUp", "PageUp", KeyAction::previous_page},
    {"Right", "ArrowRight", KeyAction::next_page},
    {"PageDown", "PageDown", KeyAction::next_page},
    {"Space", " ", KeyAction::next_page},
    {"Escape", "Escape", KeyAction::back},
    {"Backspace", "Backspace", KeyAction::back},
};

std::optional<KeyAction> window_key_action(std::string_view sdl_key_name);
std::optional<KeyAction> page_key_action(std::string_view dom_key);

// The keys and what they do, an action a line, for --help and the page.
struct KeyHelp {
  std::string keys;  // "Left, PageUp"
  std::string_view meaning;
};
std::vector<KeyHelp> key_help_lines();
// The same as text: "  " and the keys, the meaning from `column` on.
std::string key_help(size_t column);

}  // namespace host
