// Reading the magazine's text sources: one UTF-8 file per article, with the
// directives `@article TITLE | AUTHOR`, `@page` and `@# comment`. Each file
// becomes pages of lines in the Mazovia code page, and each article page
// gets its page number ("3/12") at the right end of its first line. Every
// limit a page must keep is checked here, with the typesetting rules (no
// number parted from its unit at a line end, no one-letter word ending a
// line, no lone word ending a page, no listing running over a page end), and
// every failure is a Diagnostic naming the file, the page and the line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/issue_settings.h"

namespace tools {

inline constexpr int max_lines_per_page = 17;
inline constexpr int max_visible_columns = 44;
// Our issue's pages are 67 bytes or more; a page of the kit may be shorter.
inline constexpr int min_page_bytes = 67;
inline constexpr int max_page_bytes = 782;

struct Diagnostic {
  std::string file;
  int file_line = 0;     // 1-based; 0: the file as a whole
  int page = -1;         // page of the magazine; -1: none
  int page_in_file = 0;  // 1-based; 0: none
  int line = 0;          // line of the page, 1-based; 0: none
  std::string message;
};

// "file:line: page 11 (3rd of the file), line 5: message"
std::string format_diagnostic(const Diagnostic& d);

struct TextLine {
  int file_line = 0;
  std::vector<uint8_t> bytes;  // converted; a full line ends in its 45th space
};

struct TextPage {
  int file_line = 0;  // where the page's text begins
  std::vector<TextLine> lines;
};

struct SourceFile {
  std::string name;
  bool has_article = false;
  std::string title;   // UTF-8, from the @article line
  std::string author;  // UTF-8
  int article_line = 0;
  std::vector<TextPage> pages;
  bool typeset = false;     // written as paragraphs, set by the kit
  bool unreadable = false;  // not UTF-8: nothing read
};

// The units a number is never parted from at a line end ("8" ending one line
// and "kHz" starting the next is refused): Hz, kHz, MHz, B, KB, kB, MB, ms,
// s, dB, %, and the forms of "bit" and "bajt".
const std::vector<std::string>& line_break_units();

// The bytes of a page once converted: lines joined by line ends, then the
// page end.
std::vector<uint8_t> page_bytes(const TextPage& page);

// Reads one source. `contents` is true for the contents file, which has no
// @article line; `first_page` is the magazine page of the file's first page,
// used in messages. An article written as paragraphs is set first (see
// typeset.h). CR LF line ends and a byte order mark are taken as they are
// meant; a file that is not UTF-8 gets one problem naming its likely code
// page. The typographic rules follow `language`. Problems are appended to
// `errors`.
SourceFile parse_source(const std::string& name, std::string_view text,
                        bool contents, int first_page,
                        std::vector<Diagnostic>& errors,
                        Language language = Language::polish);

}  // namespace tools
