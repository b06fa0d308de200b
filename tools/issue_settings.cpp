/*
 * Reads `key = value` lines over an IssueSettings that may already hold values, and turns its
 * console lines into the bytes DOS prints. read_settings goes on after a wrong line so that one
 * run reports all of them; only text that is not UTF-8 stops it at once. A title or console line
 * is stored even when it was reported, so the settings are fit for use only after a true result.
 * The three text functions rely on that: they look up code page bytes without testing for a miss.
 */
#include "tools/issue_settings.h"

#include "tools/mazovia.h"
#include "tools/text_encoding.h"

namespace tools {
namespace {

std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
    s.remove_suffix(1);
  }
  return std::string(s);
}

// Counts the bytes that do not continue a UTF-8 sequence (10xxxxxx): "Żółw" is 7 bytes and 4
// characters. It needs valid UTF-8.
size_t characters(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// A console line: the space, ASCII but '$' (which ends the text for DOS),
// and the Polish letters, which the console gets in the Mazovia code page.
std::string console_fault(std::string_view line) {
  // Characters count here, not bytes: each one becomes a single byte in the code page, so one
  // column.
  if (characters(line) > max_console_columns) {
    return std::to_string(characters(line)) +
           " characters; a console line has at most " +
           std::to_string(max_console_columns);
  }
  for (size_t at = 0; at < line.size();) {
    const Utf8Char u = decode_utf8(line, at);
    at += static_cast<size_t>(u.length);
    if (u.c == U'$') return "'$' ends a console text for DOS: leave it out";
    // ASCII is tested apart from the lookup, which has no byte for '<', '>' and '@'; the console
    // can show them though the font sheet cannot. Tabs and other control characters fail both
    // tests.
    const bool ascii = u.c >= 0x20 && u.c <= 0x7E;
    const auto b = mazovia_from_unicode(u.c);
    // A byte alone is not enough: box-drawing pieces have one too, and are refused here.
    if (!ascii && !(b && is_polish_letter(*b))) {
      return "character " + describe_char(u.c) +
             ": a console line holds ASCII and the Polish letters";
    }
  }
  return "";
}

std::string console_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The break stands between lines only: three lines give two breaks, no lines give an empty
    // string. Callers add the last one.
    if (i > 0) out += "\n\r";
    for (size_t at = 0; at < lines[i].size();) {
      const Utf8Char u = decode_utf8(lines[i], at);
      at += static_cast<size_t>(u.length);
      // ASCII goes out as it is, since the lookup would miss on '<', '>' and '@'. The dereference
      // holds only for characters that console_fault let through.
      out += u.c < 0x80 ? static_cast<char>(u.c)
                        : static_cast<char>(*mazovia_from_unicode(u.c));
    }
  }
  return out;
}

}  // namespace

bool read_settings(const std::string& path, std::string_view raw,
                   IssueSettings& settings, std::vector<std::string>& errors) {
  // The caller's list may already hold problems, so the result compares counts instead of testing
  // for empty.
  const size_t errors_before = errors.size();
  const std::string text = normalise_line_ends(raw);
  const auto fail = [&](int line, const std::string& what) {
    errors.push_back(path + ":" + std::to_string(line) + ": " + what);
  };
  // This comes before any line is read because the counting and decoding below do not look for
  // broken sequences.
  if (const size_t bad = first_invalid_utf8(text); bad != std::string::npos) {
    int line = 1;
    for (size_t i = 0; i < bad; ++i) line += text[i] == '\n';
    fail(line, "not UTF-8: save it as UTF-8");
    return false;
  }
  // Console keys given in this file replace the earlier lines as a whole.
  std::vector<std::string> seen;
  int number = 0;
  // With `<=` a text ending in a line end yields one more, empty line, which is skipped. For
  // "a=1\n", `at` goes 0, 4, 5 and the loop ends at 5, past the size of 4.
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = trim(std::string_view(text).substr(at, end - at));
    at = end + 1;
    ++number;
    if (line.empty() || line[0] == '#') continue;
    // The first '=' divides the line, so a value may hold more of them.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      fail(number, "\"" + line +
                       "\": not a setting (key = value; the keys: title, "
                       "language, banner, greeting, farewell)");
      continue;
    }
    const std::string key = trim(std::string_view(line).substr(0, eq));
    const std::string value = trim(std::string_view(line).substr(eq + 1));
    if (key == "title") {
      if (value.empty() || characters(value) > max_title_characters) {
        fail(number, "the title has 1 to " +
                         std::to_string(max_title_characters) + " characters");
      } else if (value.find_first_of(title_refused) != std::string::npos) {
        fail(number, std::string("the title holds one of ") + title_refused +
                         ": leave them out");
      }
      settings.title = value;
    } else if (key == "language") {
      if (value == "polish" || value == "pl") {
        settings.language = Language::polish;
      } else if (value == "english" || value == "en") {
        settings.language = Language::english;
      } else {
        fail(number,
             "language \"" + value + "\": the kit knows polish and english");
      }
    } else if (key == "banner" || key == "greeting" || key == "farewell") {
      std::vector<std::string>& lines = key == "banner"     ? settings.banner
                                        : key == "greeting" ? settings.greeting
                                                            : settings.farewell;
      bool first = true;
      // True until this key has been met in this file. With two banner lines read before and three
      // given here, the first clears the old two and the result is three lines, not five.
      for (const std::string& k : seen) first = first && k != key;
      if (first) {
        lines.clear();
        seen.push_back(key);
      }
      if (const std::string why = console_fault(value); !why.empty()) {
        fail(number, key + ": " + why);
      }
      // A refused line is added all the same, so that the count below matches the lines given.
      lines.push_back(value);
      // Equality, not `>`, so the problem is reported once, at the 11th line, and not again at the
      // 12th.
      if (lines.size() == max_console_lines + 1) {
        fail(number, key + ": more than " + std::to_string(max_console_lines) +
                         " lines");
      }
    } else {
      fail(number, "unknown key \"" + key +
                       "\" (the keys: title, language, banner, greeting, "
                       "farewell)");
    }
  }
  return errors.size() == errors_before;
}

// The first LF ends the current line and the second leaves a blank one; CR then returns to the
// left edge. The '$' is not added here.
std::string banner_text(const IssueSettings& settings) {
  return "\n\n\r" + console_lines(settings.banner) + "\n\n\r";
}

std::string greeting_text(const IssueSettings& settings) {
  return "\n\r" + console_lines(settings.greeting) + "\n\r";
}

std::string farewell_text(const IssueSettings& settings) {
  return console_lines(settings.farewell) + "\n\r";
}

}  // namespace tools
