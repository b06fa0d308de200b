// Setting an article written as plain paragraphs in the house style: the
// opening (the title in capitals, a rule of 44 '═', the byline flush right,
// an empty line) from the @article line, then the paragraphs broken into
// lines of 44 columns and pages of 17 lines, an empty line between them.
//
// The source: paragraphs parted by blank lines, each as long as the writer
// likes; `# Heading` for a section heading (set in capitals, underlined,
// the text right below it); blocks, lines that start with a space or a
// box-drawing piece (listings, tables, anything laid out by hand), kept line
// for line and whole on one page; `@page` forces a page break. The first
// line of every page leaves room for the page's n/m; a heading never ends a
// page, a paragraph leaves no lone line at a page's foot or top. The line
// breaks follow the language: in Polish no line ends in a one-letter word
// and a number stays with the word after it (its unit or noun); in both, a
// number in groups of three stays on one line.
//
// An article whose text opens with its own title and rule (the house
// opening) or holds `@hand-set` is set by hand: its lines are the pages'.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/issue_settings.h"

namespace tools {

struct SourceLine {
  int file_line = 0;
  std::string text;  // UTF-8, without its line end
};

std::vector<SourceLine> source_lines(std::string_view text);

// True when the article's lines (its @article line first) are set by hand.
bool is_hand_set(const std::vector<SourceLine>& lines);

struct TypesetProblem {
  int file_line = 0;
  std::string message;
};

// The lines of the article as set, its @article line first and `@page`
// between its pages, each line carrying the file line it comes from.
std::vector<SourceLine> typeset_article(const std::vector<SourceLine>& lines,
                                        const std::string& title,
                                        const std::string& author,
                                        Language language,
                                        std::vector<TypesetProblem>& problems);

// A contents line written as "TITLE | AUTHOR" gets its leader of dots:
// title, a space, dots, a space and the author, 44 characters (at least
// three dots). Other lines stay as they are.
std::string contents_line(const std::string& line);

// The word before `next` may not end a line (in `language`): a Polish
// one-letter word, a Polish number before its unit or noun, a number's
// digit group before the next group.
bool keeps_with_next(std::string_view word, std::string_view next,
                     Language language);

}  // namespace tools
