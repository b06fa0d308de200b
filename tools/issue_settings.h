// An issue's settings file (settings.txt in the issue folder): its title,
// the language its typographic rules follow, and the console lines it
// prints at start-up and at the end. Lines `key = value`; `#` starts a
// comment line; `banner`, `greeting` and `farewell` may be given several
// times, a console line each (an empty value is an empty line). A key the
// file leaves out keeps the value read before (our issue's, from
// content/settings.txt).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tools {

enum class Language { polish, english };

struct IssueSettings {
  std::string title;  // UTF-8
  Language language = Language::polish;
  // Console lines, UTF-8; printed in the Mazovia code page.
  std::vector<std::string> banner, greeting, farewell;
};

// A console line has at most this many characters (the 80-column screen,
// without wrapping).
inline constexpr size_t max_console_columns = 79;
inline constexpr size_t max_console_lines = 10;
inline constexpr size_t max_title_characters = 60;
// The title goes into the build's settings, C++ and HTML as it is: none of
// these (and no control character) in it.
inline constexpr const char* title_refused = "\"\\;$<>`";

// Reads `text` over `settings`. False when a line is wrong; each problem is
// one "PATH:LINE: what" in `errors`.
bool read_settings(const std::string& path, std::string_view text,
                   IssueSettings& settings, std::vector<std::string>& errors);

// The console texts in the form DOS function 09h prints (every byte up to
// the '$'; line ends LF then CR): the banner framed by blank lines, the
// greeting after a line end, the farewell's lines.
std::string banner_text(const IssueSettings& settings);
std::string greeting_text(const IssueSettings& settings);
std::string farewell_text(const IssueSettings& settings);

}  // namespace tools
