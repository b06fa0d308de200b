// The text converter and validator: what a valid issue becomes, and that each
// kind of bad input is stopped with the right file, page and line.
#include <gtest/gtest.h>

#include <functional>

#include "fixture_issue.h"
#include "tools/issue.h"
#include "tools/mazovia.h"

namespace {

using fixture::article_line;
using fixture::file;
using fixture::replace_line;

std::string all_messages(const std::vector<tools::Diagnostic>& errors) {
  std::string out;
  for (const auto& d : errors) out += tools::format_diagnostic(d) + "\n";
  return out;
}

TEST(TextConverter, ValidIssueBuildsPageTableAndBlock) {
  tools::Issue issue;
  std::vector<tools::Diagnostic> errors;
  ASSERT_TRUE(tools::build_issue(fixture::valid_issue(), issue, errors))
      << all_messages(errors);
  EXPECT_EQ(issue.page_table[0], 0);
  EXPECT_EQ(issue.page_table[105], issue.text_block.size());
  for (int p = 0; p < 105; ++p) {
    const size_t end = issue.page_table[p + 1];
    ASSERT_GT(end, issue.page_table[p]);
    EXPECT_EQ(issue.text_block[end - 1], tools::page_end) << "page " << p;
    EXPECT_EQ(tools::page_of_block(issue.text_block, p).size(),
              end - issue.page_table[p]);
  }
  // Article 1 is page 2; its first line, converted.
  const auto expected =
      tools::mazovia_from_utf8("Strona 2, wiersz 0: zażółć gęślą jaźń");
  ASSERT_TRUE(expected);
  EXPECT_TRUE(std::equal(expected->begin(), expected->end(),
                         issue.text_block.begin() + issue.page_table[2]));
  // Mazovia bytes of ż, ó, ł.
  const auto polish = tools::mazovia_from_utf8("żółĄĘŚ");
  EXPECT_EQ(*polish, (std::vector<uint8_t>{0xA7, 0xA2, 0x92, 0x8F, 0x90, 0x98}));
}

TEST(TextConverter, LineRules) {
  // Trailing spaces go, a full line gets its 45th space, blank lines at the
  // end of a page go, blank lines at its top stay, comments vanish.
  const std::string text =
      "@article T | A\n"
      "@# a comment\n"
      "\n"
      "abc   \n" +
      std::string(44, 'x') + "\n" + std::string(60, 'y') + "\n" +
      "\n\n"
      "@page\n"
      "second\n";
  std::vector<tools::Diagnostic> errors;
  const tools::SourceFile f = tools::parse_source("t.txt", text, false, 2, errors);
  ASSERT_EQ(f.pages.size(), 2u);
  ASSERT_EQ(f.pages[0].lines.size(), 4u);
  EXPECT_TRUE(f.pages[0].lines[0].bytes.empty());
  EXPECT_EQ(f.pages[0].lines[1].bytes, (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_EQ(f.pages[0].lines[2].bytes.size(), 45u);
  EXPECT_EQ(f.pages[0].lines[2].bytes.back(), ' ');
  EXPECT_EQ(f.title, "T");
  EXPECT_EQ(f.author, "A");
  // The 60-character line is the one error of the first page (line 4 of the
  // page, line 6 of the file); the short second page is another.
  ASSERT_GE(errors.size(), 1u);
  EXPECT_EQ(errors[0].file_line, 6);
  EXPECT_EQ(errors[0].page, 2);
  EXPECT_EQ(errors[0].line, 4);
  EXPECT_NE(errors[0].message.find("60 characters"), std::string::npos);
}

struct BadCase {
  const char* name;
  std::function<void(std::vector<tools::SourceText>&)> spoil;
  const char* file;  // the end of the path
  int file_line;
  int page;
  int line;
  const char* message;  // a part of it
};

const BadCase bad_cases[] = {
    {"LineTooLong",
     [](auto& s) { replace_line(file(s, 3), article_line(1, 2), std::string(45, 'x')); },
     "03-artykul.txt", article_line(1, 2), 10, 3, "45 characters, at most 44"},
    {"LessThan",
     [](auto& s) { replace_line(file(s, 1), article_line(0, 0), "a<b"); },
     "01-artykul.txt", article_line(0, 0), 2, 1, "column 2: character '<'"},
    {"AtSign",
     [](auto& s) { replace_line(file(s, 1), article_line(0, 4), "mail@host"); },
     "01-artykul.txt", article_line(0, 4), 2, 5, "column 5: character '@'"},
    {"Tab",
     [](auto& s) { replace_line(file(s, 2), article_line(2, 1), "a\tb"); },
     "02-artykul.txt", article_line(2, 1), 5, 2, "use spaces"},
    {"TypographicQuote",
     [](auto& s) { replace_line(file(s, 4), article_line(0, 9), "\u201Eslowo\u201D"); },
     "04-artykul.txt", article_line(0, 9), 18, 10, "use \""},
    {"AccentedLetter",
     [](auto& s) { replace_line(file(s, 5), article_line(0, 0), "café"); },
     "05-artykul.txt", article_line(0, 0), 22, 1, "U+00E9"},
    {"BadUtf8",
     [](auto& s) { replace_line(file(s, 5), article_line(1, 0), "a\xC3(b"); },
     "05-artykul.txt", article_line(1, 0), 23, 1, "not valid UTF-8"},
    {"CrLf",
     [](auto& s) { replace_line(file(s, 6), article_line(0, 3), "windows\r"); },
     "06-artykul.txt", article_line(0, 3), 28, 4, "LF line ends"},
    {"EighteenLines",
     [](auto& s) {
       replace_line(file(s, 2), article_line(0, 9),
                    "a\nb\nc\nd\ne\nf\ng\nh\ni");
     },
     "02-artykul.txt", article_line(0, 17), 3, 18, "18 lines on the page"},
    {"PageTooShort",
     [](auto& s) { file(s, 16) = "@article " + file(s, 16).substr(9, file(s, 16).find('\n') - 9) + "\nkrótko\n"; },
     "16-artykul.txt", 2, 92, 0, "7 bytes once converted, a page holds 67 to 782"},
    {"EmptyPageAfterArticle",
     [](auto& s) { file(s, 7).insert(file(s, 7).find('\n') + 1, "@page\n"); },
     "07-artykul.txt", 2, 29, 0, "has no text"},
    {"NoArticleLine",
     [](auto& s) { replace_line(file(s, 8), 1, "zwykły tekst"); },
     "08-artykul.txt", 1, -1, 0, "text before the @article line"},
    {"UnknownDirective",
     [](auto& s) { replace_line(file(s, 8), article_line(1, 0), "@strona"); },
     "08-artykul.txt", article_line(1, 0), -1, 0, "unknown directive \"@strona\""},
    {"WrongPageCount",
     [](auto& s) {
       std::string& t = file(s, 9);
       t.erase(t.rfind("@page\n"));
     },
     "09-artykul.txt", 0, -1, 0, "6 pages, but the contents give it pages 40-46 (7 pages)"},
    {"MissingFile",
     [](auto& s) { s.erase(s.begin() + 12); },
     "12-*.txt", 0, -1, 0, "missing: no file for article 12, pages 61-64"},
    {"BadFileName",
     [](auto& s) { s.push_back({"text/5-extra.txt", "x\n"}); },
     "5-extra.txt", 0, -1, 0, "not a text source name"},
    {"ContentsAuthorWrong",
     [](auto& s) {
       replace_line(file(s, 0), 4,
                    "Artykuł numer 3 ........................ Kret");
     },
     "00-contents.txt", 4, 0, 4, "expected \"Artykuł numer 3 ... Ćma\""},
    {"ContentsLineShort",
     [](auto& s) { replace_line(file(s, 0), 2, "Artykuł numer 1 ..... Ćma"); },
     "00-contents.txt", 2, 0, 2, "an article line has 44 characters, this one 25"},
    {"HeadingLooksLikeArticle",
     [](auto& s) { replace_line(file(s, 0), 1, "Spis ........ rzeczy"); },
     "00-contents.txt", 1, 0, 1, "must not look like an article line"},
    {"EmptyLineNotEmpty",
     [](auto& s) { replace_line(file(s, 0), 13, "tekst"); },
     "00-contents.txt", 13, 0, 13, "this line stays empty"},
    {"HeadingMissing",
     [](auto& s) { replace_line(file(s, 0), 24, ""); },  // page 1 line 5
     "00-contents.txt", 24, 1, 6, "this line holds a section heading"},
    {"BlockTooLarge",
     [](auto& s) {
       for (int n = 1; n <= 20; ++n) {
         std::string& t = file(s, n);
         std::string full;
         size_t at = 0;
         while (at < t.size()) {
           const size_t end = t.find('\n', at);
           const std::string line = t.substr(at, end - at);
           at = end + 1;
           if (line[0] == '@') {
             full += line + "\n";
             continue;
           }
           if (line.find("wiersz 0:") == std::string::npos) continue;
           for (int k = 0; k < 17; ++k) full += std::string(44, 'w') + "\n";
         }
         t = full;
       }
     },
     "content/text", 0, -1, 0, "must stay under 65536 bytes"},
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadInput : public testing::TestWithParam<BadCase> {};

TEST_P(BadInput, IsStoppedWithFilePageAndLine) {
  const BadCase& c = GetParam();
  auto sources = fixture::valid_issue();
  c.spoil(sources);
  tools::Issue issue;
  std::vector<tools::Diagnostic> errors;
  ASSERT_FALSE(tools::build_issue(sources, issue, errors));
  bool found = false;
  for (const auto& d : errors) {
    const std::string end = c.file;
    if (d.file.size() >= end.size() &&
        d.file.compare(d.file.size() - end.size(), end.size(), end) == 0 &&
        d.file_line == c.file_line && d.page == c.page && d.line == c.line &&
        d.message.find(c.message) != std::string::npos) {
      found = true;
    }
  }
  EXPECT_TRUE(found) << "wanted " << c.file << ":" << c.file_line << " page "
                     << c.page << " line " << c.line << ": " << c.message
                     << "\ngot:\n" << all_messages(errors);
}

INSTANTIATE_TEST_SUITE_P(TextConverter, BadInput, testing::ValuesIn(bad_cases),
                         [](const auto& param_info) { return param_info.param.name; });

TEST(TextConverter, MessageNamesFilePageAndLine) {
  tools::Diagnostic d{"content/text/03-gus.txt", 97, 11, 3, 5, "too long"};
  EXPECT_EQ(tools::format_diagnostic(d),
            "content/text/03-gus.txt:97: page 11 (3rd of the file), line 5: "
            "too long");
}

TEST(PagePrinter, PrintsPagesBackAsWritten) {
  auto sources = fixture::valid_issue();
  const std::string full(44, 'q');
  replace_line(file(sources, 1), article_line(0, 3), full);
  replace_line(file(sources, 1), article_line(0, 4), "ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ ░▒▓ ╔═╗ █▄▌▐▀ ~{|}");
  replace_line(file(sources, 1), article_line(0, 0), "");  // a blank top line
  tools::Issue issue;
  std::vector<tools::Diagnostic> errors;
  ASSERT_TRUE(tools::build_issue(sources, issue, errors)) << all_messages(errors);
  const std::string printed =
      tools::print_page(tools::page_of_block(issue.text_block, 2));
  // The source of page 2: the article's lines after @article.
  const std::string& text = file(sources, 1);
  const std::string source = text.substr(text.find('\n') + 1);
  EXPECT_EQ(printed, source);
  // The contents pages too, with their blank lines and dotted leaders.
  const std::string& contents = file(sources, 0);
  EXPECT_EQ(tools::print_page(tools::page_of_block(issue.text_block, 0)) +
                "@page\n" +
                tools::print_page(tools::page_of_block(issue.text_block, 1)),
            contents);
  EXPECT_TRUE(tools::page_of_block(issue.text_block, 105).empty());
}

}  // namespace
