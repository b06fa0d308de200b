/*
 * Looks keys up in the binding table and builds the help from the same table, so a changed binding
 * shows in both. The window and page lookups share one template and differ only in the name they
 * compare.
 */
#include "platform/host/keys.h"

#include <algorithm>

namespace host {
namespace {

struct ActionHelp {
  KeyAction action;
  std::string_view meaning;
};

// Sets the order of the help lines. An action without a row here, such as click, gets no line.
constexpr ActionHelp action_help[] = {
    {KeyAction::previous_page,
     "the previous page (a click on the upper arrow)"},
    {KeyAction::next_page, "the next page (a click on the lower arrow)"},
    {KeyAction::back, "back; on the contents, the end (a right click)"},
};

// The match is exact, case included; a key with no binding gives nullopt.
template <std::string_view KeyBinding::*name>
std::optional<KeyAction> action_of(std::string_view key) {
  for (const KeyBinding& binding : key_bindings) {
    if (binding.*name == key) return binding.action;
  }
  return std::nullopt;
}

}  // namespace

std::optional<KeyAction> window_key_action(std::string_view sdl_key_name) {
  return action_of<&KeyBinding::window_key>(sdl_key_name);
}

std::optional<KeyAction> page_key_action(std::string_view dom_key) {
  return action_of<&KeyBinding::page_key>(dom_key);
}

std::vector<KeyHelp> key_help_lines() {
  std::vector<KeyHelp> lines;
  for (const ActionHelp& help : action_help) {
    KeyHelp line{"", help.meaning};
    for (const KeyBinding& binding : key_bindings) {
      if (binding.action != help.action) continue;
      if (!line.keys.empty()) line.keys += ", ";
      line.keys += binding.window_key;
    }
    lines.push_back(line);
  }
  return lines;
}

std::string key_help(size_t column) {
  std::string text;
  for (const KeyHelp& help : key_help_lines()) {
    std::string line = "  " + help.keys;
    // At least two spaces follow the keys: "  Left, PageUp" is 14 characters and is padded to 32
    // when column is 32.
    line.resize(std::max(column, line.size() + 2), ' ');
    text += line + std::string(help.meaning) + "\n";
  }
  return text;
}

}  // namespace host
