// Articles written as plain paragraphs, set by the kit in the house style:
// the opening, lines of 44 columns, pages of 17 lines, room for the page
// number, headings kept with their text, blocks whole, no lone line at a
// page's foot or top, the language's line-break rules. And our own issue,
// set by hand, still built line for line as written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/cpp_array.h"
#include "tools/issue.h"
#include "tools/mazovia.h"
#include "tools/typeset.h"

namespace {

using tools::Language;

std::string messages(const std::vector<tools::Diagnostic>& errors) {
  std::string out;
  for (const auto& d : errors) out += tools::format_diagnostic(d) + "\n";
  return out;
}

// The lines of each page as UTF-8, without the 45th space.
std::vector<std::vector<std::string>> pages_of(const tools::SourceFile& f) {
  std::vector<std::vector<std::string>> pages;
  for (const tools::TextPage& page : f.pages) {
    pages.emplace_back();
    for (const tools::TextLine& line : page.lines) {
      std::string text = tools::utf8_from_mazovia(line.bytes);
      if (line.bytes.size() == 45) text.pop_back();
      pages.back().push_back(text);
    }
  }
  return pages;
}

size_t characters(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

tools::SourceFile set(const std::string& text, Language language,
                      std::vector<tools::Diagnostic>& errors) {
  return tools::parse_source("a.txt", text, false, 2, errors, language);
}

// A long English article: paragraphs of every length, headings, a listing
// and a table, over several pages.
std::string long_article() {
  std::string text = "@article The tracker at home | Ann Lee\n";
  const std::string sentence = "The quick brown fox jumps over the lazy dog again and again. ";
  for (int p = 0; p < 14; ++p) {
    if (p % 5 == 3) text += "\n# Section " + std::to_string(p) + "\n";
    text += "\n";
    for (int s = 0; s <= p % 6; ++s) text += sentence;
    text += "\n";
    if (p % 4 == 1) {
      text += "\n  mov ax,0013h\n  int 10h\n  mov ah,4Ch\n  int 21h\n";
    }
  }
  return text;
}

TEST(Typesetter, SetsParagraphsInTheHouseStyle) {
  std::vector<tools::Diagnostic> errors;
  const tools::SourceFile f = set(long_article(), Language::english, errors);
  ASSERT_TRUE(errors.empty()) << messages(errors);
  EXPECT_TRUE(f.typeset);
  const auto pages = pages_of(f);
  ASSERT_GE(pages.size(), 3u);
  // The opening: the title in capitals with the page number, the rule, the
  // byline flush right, an empty line.
  EXPECT_EQ(pages[0][0].substr(0, 21), "THE TRACKER AT HOME  ");
  EXPECT_EQ(pages[0][0].substr(41), "1/" + std::to_string(pages.size()));
  std::string rule;
  for (int i = 0; i < 44; ++i) rule += "═";
  EXPECT_EQ(pages[0][1], rule);
  EXPECT_EQ(pages[0][2], std::string(44 - 13, ' ') + "text: Ann Lee");
  EXPECT_EQ(pages[0][3], "");
  for (size_t p = 0; p < pages.size(); ++p) {
    const auto& lines = pages[p];
    SCOPED_TRACE("page " + std::to_string(p));
    ASSERT_LE(lines.size(), 17u);
    for (const std::string& line : lines) EXPECT_LE(characters(line), 44u) << line;
    // No heading (or its rule) ends a page.
    EXPECT_EQ(lines.back().find("─"), std::string::npos);
    EXPECT_EQ(lines.back().rfind("SECTION", 0), std::string::npos);
    // No lone line of a paragraph at the top: the second line is text of
    // the same paragraph, or the first is a listing's.
    if (p > 0 && lines.size() >= 2 && lines[1].empty()) {
      EXPECT_EQ(lines[0][0], ' ') << "a paragraph's last line alone at the top";
    }
    // No lone first line at the foot: a paragraph's first line (after an
    // empty line) is not the page's last.
    if (lines.size() >= 2 && p + 1 < pages.size()) {
      EXPECT_FALSE(lines[lines.size() - 2].empty() && lines.back().rfind("The", 0) == 0 &&
                   !pages[p + 1][0].empty() && pages[p + 1][0][0] != ' ' &&
                   pages[p + 1].size() > 1 && !pages[p + 1][1].empty())
          << "a paragraph's first line alone at the foot";
    }
    // The listing is whole on one page.
    for (size_t l = 0; l < lines.size(); ++l) {
      if (lines[l] == "  mov ax,0013h") {
        ASSERT_LT(l + 3, lines.size());
        EXPECT_EQ(lines[l + 3], "  int 21h");
      }
    }
  }
}

// Where the line must break, in each language: the rule moves the word to
// the next line, or lets it end the line.
TEST(Typesetter, LineBreaksFollowTheLanguage) {
  const std::string x33(33, 'x'), x34(34, 'x'), x38(38, 'x');
  const struct {
    const char* name;
    Language language;
    std::string words;  // the rule's word ends column 35 or 36 or 41
    std::string last;   // the last word of the line
  } cases[] = {
      {"Polish one-letter word", Language::polish, x34 + " a kotkowate", x34},
      {"English article", Language::english, x34 + " a kotkowate", "a"},
      {"Polish number and noun", Language::polish, x33 + " 12 kotkowate", x33},
      {"English number and noun", Language::english, x33 + " 12 kotkowate", "12"},
      {"digit groups", Language::english, x38 + " 64 000 points", x38},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The second line of the text (a full first line before it).
    const std::string text = "@article T | A\n\n" + std::string(40, 'y') + " " + c.words + "\n";
    std::vector<tools::Diagnostic> errors;
    const auto pages = pages_of(set(text, c.language, errors));
    ASSERT_TRUE(errors.empty()) << messages(errors);
    const std::string& line = pages[0][5];
    EXPECT_EQ(line.substr(line.rfind(' ') + 1), c.last) << line;
  }
}

TEST(Typesetter, PageBreaksKeepBlocksHeadingsAndParagraphsTogether) {
  // Under the opening (4 lines) a listing of `filler` lines leaves 13 -
  // filler lines on page 1: too few for a heading and two lines of its
  // text, a listing of three, or a paragraph's first line with its second.
  const struct {
    const char* name;
    int filler;
    std::string after;
    const char* first_of_page_2;
  } cases[] = {
      {"heading", 9, "\n# Next part\nIts text, more of it.\n", "NEXT PART"},
      {"listing", 10, "\n  one\n  two\n  three\n", "  one"},
      {"paragraph of two lines", 11,
       "\nA paragraph long enough to need two lines of the page, one line too many.\n",
       "A paragraph long enough to"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "@article T | A\n\n";
    for (int i = 0; i < c.filler; ++i) text += "  filler\n";
    std::vector<tools::Diagnostic> errors;
    const auto pages = pages_of(set(text + c.after, Language::english, errors));
    ASSERT_TRUE(errors.empty()) << messages(errors);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].size(), 4u + c.filler) << "what follows the listing leaves page 1";
    EXPECT_EQ(pages[1][0].substr(0, std::string(c.first_of_page_2).size()), c.first_of_page_2);
  }
  // A paragraph of four lines with three left on page 1: its last line
  // would stand alone at the top of page 2, so two go over.
  {
    std::string text = "@article T | A\n\n";
    for (int i = 0; i < 9; ++i) text += "  filler\n";
    text +=
        "\nOne two three four five six seven eight nine ten eleven twelve thirteen fourteen "
        "fifteen sixteen seventeen eighteen nineteen twenty twentyone end.\n";
    std::vector<tools::Diagnostic> errors;
    const auto pages = pages_of(set(text, Language::english, errors));
    ASSERT_TRUE(errors.empty()) << messages(errors);
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[1].size(), 2u);
    EXPECT_EQ(pages[1][0].substr(0, 8), "sixteen ");
  }
  // @page forces a break; a short last page is fine.
  std::vector<tools::Diagnostic> errors;
  const auto pages =
      pages_of(set("@article T | A\nText.\n@page\nThe end.\n", Language::english, errors));
  ASSERT_TRUE(errors.empty()) << messages(errors);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1][0].substr(0, 8), "The end.");
}

TEST(Typesetter, ProblemsNameTheLine) {
  const struct {
    const char* name;
    std::string text;
    int file_line;
    const char* message;
  } cases[] = {
      {"title too long for the page number", "@article " + std::string(40, 't') + " | A\n\nx.\n", 1,
       "shorten it"},
      {"word longer than a line", "@article T | A\n\nok\n\n" + std::string(45, 'w') + "\n", 5,
       "longer than a line"},
      {"block longer than a page",
       "@article T | A\n\n" +
           [] {
             std::string b;
             for (int i = 0; i < 18; ++i) b += "  row\n";
             return b;
           }(),
       3, "longer than a page"},
      {"no text", "@article T | A\n\n\n", 1, "the article has no text"},
      {"unknown directive", "@article T | A\nText.\n@strona\n", 3, "unknown directive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<tools::Diagnostic> errors;
    set(c.text, Language::polish, errors);
    bool found = false;
    for (const auto& d : errors) {
      found =
          found || (d.file_line == c.file_line && d.message.find(c.message) != std::string::npos);
    }
    EXPECT_TRUE(found) << messages(errors);
  }
}

// A whole English issue from paragraphs alone: the contents lines as title
// and author, the dot leader drawn by the kit, the links to the pages the
// articles were set on.
TEST(Typesetter, AnEnglishIssueFromParagraphsAlone) {
  std::string story;
  for (int i = 0; i < 40; ++i) story += "A long story, and I tell it in a few words. ";
  const std::vector<tools::SourceText> sources = {
      {"text/00-contents.txt",
       "CONTENTS\n\nHello | Ann\nA story | Bob\n@page\nThanks for reading!\n"},
      {"text/01-hello.txt", "@article Hello | Ann\n\nHello and welcome.\n"},
      {"text/02-story.txt", "@article A story | Bob\n" + story + "\n"},
  };
  tools::Issue issue;
  std::vector<tools::Diagnostic> errors;
  ASSERT_TRUE(tools::build_issue(sources, issue, errors, Language::english)) << messages(errors);
  const std::string contents = tools::print_page(tools::page_of_block(issue.text_block, 0));
  EXPECT_NE(contents.find("Hello " + std::string(34, '.') + " Ann\n"), std::string::npos)
      << contents;
  EXPECT_EQ(issue.contents_links[3].first_page, 2);
  EXPECT_EQ(issue.contents_links[3].last_page, 2);
  EXPECT_EQ(issue.contents_links[4].first_page, 3);
  EXPECT_GE(issue.contents_links[4].last_page, 4);
  // In Polish, "i" and "a" may not end a line, and the story is set so.
  errors.clear();
  EXPECT_TRUE(tools::build_issue(sources, issue, errors, Language::polish)) << messages(errors);
}

// Sources as editors save them: CR LF and a byte order mark read as LF; a
// file in an 8-bit code page gets one line naming it.
TEST(TextSources, ReadAsPeopleSaveThem) {
  const std::string lf = "@article Zażółć | Ćma\n\nGęślą jaźń, raz i dwa.\n";
  std::string crlf = "\xEF\xBB\xBF";
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::vector<tools::Diagnostic> errors;
  const tools::SourceFile a = set(lf, Language::polish, errors);
  const tools::SourceFile b = set(crlf, Language::polish, errors);
  ASSERT_TRUE(errors.empty()) << messages(errors);
  ASSERT_EQ(pages_of(a), pages_of(b));

  // "Gęślą jaźń łódź" in each code page.
  const struct {
    const char* code_page;
    std::string bytes;
  } cases[] = {
      {"Windows-1250",
       "G\xEA\x9Cl\xB9 ja\x9F\xF1 \xB3\xF3"
       "d\x9F"},
      {"ISO 8859-2",
       "G\xEA\xB6l\xB1 ja\xBC\xF1 \xB3\xF3"
       "d\xBC"},
      {"CP852",
       "G\xA9\x98l\xA5 ja\xAB\xE4 \x88\xA2"
       "d\xAB"},
      {"Mazovia",
       "G\x91\x9El\x86 ja\xA6\xA4 \x92\xA2"
       "d\xA6"},
      {"Windows-1250 or ISO 8859-2",
       "\xB3\xF3"
       "d\xBF"},  // łódż: the same bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code_page);
    errors.clear();
    set("@article T | A\n\nok\n" + c.bytes + "\n" + c.bytes + "\n", Language::polish, errors);
    ASSERT_EQ(errors.size(), 1u) << messages(errors);
    EXPECT_EQ(errors[0].file_line, 4);
    EXPECT_EQ(errors[0].message,
              std::string("not UTF-8: it looks like ") + c.code_page + "; save it as UTF-8");
  }
}

// Our issue is set by hand: each page of the block is its source page line
// for line (the page number added), whatever the typesetter would do.
TEST(TextSources, OurHandSetIssueBuildsLineForLine) {
  namespace fs = std::filesystem;
  std::vector<tools::SourceText> sources;
  for (const auto& entry : fs::directory_iterator(DM_CONTENT_TEXT_DIR)) {
    tools::SourceText s{entry.path().string(), {}};
    ASSERT_TRUE(tools::read_file(s.path, s.text));
    sources.push_back(s);
  }
  std::sort(sources.begin(), sources.end(),
            [](const auto& a, const auto& b) { return a.path < b.path; });
  tools::Issue issue;
  std::vector<tools::Diagnostic> errors;
  ASSERT_TRUE(tools::build_issue(sources, issue, errors)) << messages(errors);
  int page = 0;
  for (const tools::SourceText& s : sources) {
    SCOPED_TRACE(s.path);
    const auto lines = tools::source_lines(s.text);
    if (s.path.find("/00-") == std::string::npos) {
      EXPECT_TRUE(tools::is_hand_set(lines));
    }
    // The source's pages: its lines between @page, trailing spaces and
    // blank lines at a page's end dropped.
    std::vector<std::vector<std::string>> written(1);
    for (const tools::SourceLine& line : lines) {
      if (line.text == "@page") {
        written.emplace_back();
      } else if (line.text.empty() || line.text[0] != '@') {
        std::string t = line.text;
        while (!t.empty() && t.back() == ' ') t.pop_back();
        written.back().push_back(t);
      }
    }
    for (auto& w : written) {
      while (!w.empty() && w.back().empty()) w.pop_back();
      std::istringstream printed(tools::print_page(tools::page_of_block(issue.text_block, page)));
      std::vector<std::string> shown;
      for (std::string l; std::getline(printed, l);) shown.push_back(l);
      if (s.path.find("/00-") == std::string::npos && !shown.empty()) {
        // The page number and the spaces before it.
        std::string& first = shown[0];
        first = first.substr(0, first.rfind(' ') + 1);
        while (!first.empty() && first.back() == ' ') first.pop_back();
      }
      EXPECT_EQ(shown, w) << "page " << page;
      ++page;
    }
  }
  EXPECT_EQ(page, issue.page_count);
}

}  // namespace
