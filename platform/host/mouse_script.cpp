/*
 * Reads a mouse script line by line into events and sorts them by frame. Each line loses its
 * comment, is split into words and checked, and adds at most one event. The first bad line stops
 * the parse and empties the list, so the caller gets either the events or an error that names the
 * line.
 */
#include "platform/host/mouse_script.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace host {
namespace {

// The words are views into the line, so the script's text must outlive them. A carriage return
// counts as a blank, which lets lines ending in CR LF parse.
std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() &&
           (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
      ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' &&
           line[i] != '\r')
      ++i;
    // Blanks at the end of a line leave i equal to start, and no empty word is added.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::optional<uint64_t> parse_decimal(std::string_view text, uint64_t maximum) {
  if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
  uint64_t value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is not a digit, so "12a" fails the end test; a
  // number too large for 64 bits is reported in ec.
  if (ec != std::errc() || end != text.data() + text.size() || value > maximum)
    return std::nullopt;
  return value;
}

std::optional<MouseButton> parse_button(std::string_view word) {
  if (word == "left") return MouseButton::left;
  if (word == "right") return MouseButton::right;
  if (word == "middle") return MouseButton::middle;
  return std::nullopt;
}

// Parses one line without its comment; returns an error or "".
std::string parse_line(std::string_view line, std::vector<MouseEvent>& events) {
  const std::vector<std::string_view> words = split_words(line);
  if (words.empty()) return "";
  MouseEvent event;
  const auto frame = parse_decimal(words[0], UINT64_MAX);
  if (!frame) return "'" + std::string(words[0]) + "' is not a frame number";
  event.frame = *frame;
  if (words.size() < 2) return "an action (move, press, release) is missing";
  const std::string_view action = words[1];
  if (action == "move") {
    // The count includes the frame and the action: "5 move 10 20" is four words.
    if (words.size() != 4) return "move takes X and Y";
    const auto x = parse_decimal(words[2], 319);
    const auto y = parse_decimal(words[3], 199);
    if (!x) return "X '" + std::string(words[2]) + "' is not 0 to 319";
    if (!y) return "Y '" + std::string(words[3]) + "' is not 0 to 199";
    event.action = MouseAction::move;
    event.x = static_cast<uint16_t>(*x);
    event.y = static_cast<uint16_t>(*y);
  } else if (action == "press" || action == "release") {
    if (words.size() != 3) return std::string(action) + " takes one button";
    const auto button = parse_button(words[2]);
    if (!button)
      return "'" + std::string(words[2]) + "' is not left, right or middle";
    event.action =
        action == "press" ? MouseAction::press : MouseAction::release;
    event.button = *button;
  } else {
    return "'" + std::string(action) + "' is not move, press or release";
  }
  events.push_back(event);
  return "";
}

}  // namespace

ParsedMouseScript parse_mouse_script(std::string_view text) {
  ParsedMouseScript result;
  size_t line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // A last line without a newline takes all that is left, which ends the loop.
    text.remove_prefix(newline == std::string_view::npos ? text.size()
                                                         : newline + 1);
    if (const size_t hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    const std::string error = parse_line(line, result.events);
    if (!error.empty()) {
      // Events of the good lines before this one are already in the list.
      result.events.clear();
      result.error = "line " + std::to_string(line_number) + ": " + error;
      return result;
    }
  }
  // Stable, so events of one frame keep the script's order: a move written before a press at frame
  // 5 is still applied first.
  std::stable_sort(result.events.begin(), result.events.end(),
                   [](const MouseEvent& a, const MouseEvent& b) {
                     return a.frame < b.frame;
                   });
  return result;
}

}  // namespace host
