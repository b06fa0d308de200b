// A small valid issue of text sources, set by hand, built in memory, for the converter's
// tests: 21 files shaped as the magazine's own issue (the same contents
// lines and page counts, so the same contents links), pages of 10 short lines ("Strona P, wiersz L:
// zażółć jaźń"), contents lines made from the articles' titles. Lines are at known places so a test
// can spoil one.
#pragma once

#include <string>
#include <vector>

#include "tools/issue.h"

namespace fixture {

inline constexpr int lines_per_page = 10;
inline constexpr int article_count = 20;

std::vector<tools::SourceText> valid_issue();

// The text of file number n (0 = contents).
std::string& file(std::vector<tools::SourceText>& issue, int n);

// File line (1-based) of line `line` (0-based) of page `page` (0-based) of an
// article file (the @article and @hand-set lines first); pages are separated
// by one @page line.
int article_line(int page, int line);

// Replaces one whole line (1-based) of a text.
void replace_line(std::string& text, int file_line, const std::string& with);

}  // namespace fixture
