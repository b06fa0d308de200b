/*
 * Builds the text sources of a small valid issue in memory and lets a test spoil one line of them.
 * valid_issue makes the contents file, then the articles in order, numbering their pages through
 * the whole issue. A test picks a source with file, gets a line number from article_line and
 * overwrites that line with replace_line.
 */
#include "fixture_issue.h"

#include <cstdio>

namespace fixture {
namespace {

// Pages of articles 1 to 20: the magazine's own issue's shape.
constexpr int article_pages[20] = {1, 6, 9, 4, 6, 1, 3, 8, 7, 12, 2, 4, 12, 10, 5, 1, 2, 2, 5, 3};

std::string title_of(int n) { return "Artykuł numer " + std::to_string(n); }
std::string author_of(int n) { return n % 2 == 0 ? "Żuraw" : "Ćma"; }

std::string contents_line(int n) {
  const std::string title = title_of(n);
  const std::string author = author_of(n);
  // Both names hold one two-byte letter each way round: count characters.
  const auto length = [](const std::string& s) {
    int count = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 letter and are not counted.
    for (unsigned char c : s) count += (c & 0xC0) != 0x80;
    return count;
  };
  // Fills the line to 44 characters: article 1 has a title of 15 and an author of 3, which with
  // two blanks leaves 24 dots.
  const int dots = 44 - length(title) - length(author) - 2;
  return title + " " + std::string(static_cast<size_t>(dots), '.') + " " + author;
}

}  // namespace

int article_line(int page, int line) { return 3 + page * (lines_per_page + 1) + line; }

std::string& file(std::vector<tools::SourceText>& issue, int n) {
  char prefix[4];
  std::snprintf(prefix, sizeof prefix, "%02d-", n);
  for (auto& source : issue) {
    if (source.path.find(prefix) != std::string::npos) return source.text;
  }
  // A number that no path holds gets this one string, which is part of no issue.
  static std::string none;
  return none;
}

void replace_line(std::string& text, int file_line, const std::string& with) {
  size_t start = 0;
  // Steps past file_line - 1 newlines, so the text must have that many. The newline that ends the
  // replaced line stays.
  for (int i = 1; i < file_line; ++i) start = text.find('\n', start) + 1;
  const size_t end = text.find('\n', start);
  text.replace(start, end - start, with);
}

std::vector<tools::SourceText> valid_issue() {
  std::vector<tools::SourceText> issue;
  std::string contents;
  // Page 0: heading, articles 1-11, empty, heading, articles 12-14.
  contents += "   REDAKCJA I KOD\n";
  for (int n = 1; n <= 11; ++n) contents += contents_line(n) + "\n";
  contents += "\n   MUZYKA, GRAFIKA I SCENA\n";
  for (int n = 12; n <= 14; ++n) contents += contents_line(n) + "\n";
  // Page 1: articles 15-18, empty, heading, articles 19-20.
  contents += "@page\n";
  for (int n = 15; n <= 18; ++n) contents += contents_line(n) + "\n";
  contents += "\n   PORADNIKI\n";
  for (int n = 19; n <= 20; ++n) contents += contents_line(n) + "\n";
  issue.push_back({"text/00-contents.txt", contents});

  int first_page = 2;
  for (int n = 1; n <= article_count; ++n) {
    const int last_page = first_page + article_pages[n - 1] - 1;
    // Set by hand: its lines are the pages' (no house opening).
    std::string text = "@article " + title_of(n) + " | " + author_of(n) + "\n@hand-set\n";
    for (int p = first_page; p <= last_page; ++p) {
      if (p > first_page) text += "@page\n";
      for (int l = 0; l < lines_per_page; ++l) {
        text += "Strona " + std::to_string(p) + ", wiersz " + std::to_string(l) + ": zażółć jaźń\n";
      }
    }
    char name[32];
    std::snprintf(name, sizeof name, "text/%02d-artykul.txt", n);
    issue.push_back({name, text});
    first_page = last_page + 1;
  }
  return issue;
}

}  // namespace fixture
