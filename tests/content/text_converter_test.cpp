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

// A first line as the converter leaves it: the text, the page number ending
// in column 44, the closing 45th space.
std::string numbered(const std::string& text, const std::string& number) {
  size_t characters = 0;
  for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
  return text + std::string(44 - characters - number.size(), ' ') + number + " ";
}

// Line 0 of page p as UTF-8, its 45th space kept.
std::string first_line(const tools::Issue& issue, int p) {
  std::vector<uint8_t> line;
  for (size_t at = issue.page_table[p];
       issue.text_block[at] != tools::line_end && issue.text_block[at] != tools::page_end; ++at) {
    line.push_back(issue.text_block[at]);
  }
  return tools::utf8_from_mazovia(line);
}

TEST(TextConverter, ValidIssueBuildsPageTableAndBlock) {
  tools::Issue issue;
  std::vector<tools::Diagnostic> errors;
  ASSERT_TRUE(tools::build_issue(fixture::valid_issue(), issue, errors)) << all_messages(errors);
  EXPECT_EQ(issue.page_table[0], 0);
  EXPECT_EQ(issue.page_table[105], issue.text_block.size());
  for (int p = 0; p < 105; ++p) {
    const size_t end = issue.page_table[p + 1];
    ASSERT_GT(end, issue.page_table[p]);
    EXPECT_EQ(issue.text_block[end - 1], tools::page_end) << "page " << p;
    EXPECT_EQ(tools::page_of_block(issue.text_block, p).size(), end - issue.page_table[p]);
  }
  // Article 1 is page 2; its first line, converted, with the page number
  // "1/1" ending in column 44 and the closing 45th space.
  auto expected = *tools::mazovia_from_utf8(numbered("Strona 2, wiersz 0: zażółć jaźń", "1/1"));
  expected.push_back(tools::line_end);
  EXPECT_TRUE(
      std::equal(expected.begin(), expected.end(), issue.text_block.begin() + issue.page_table[2]));
  // Article 13 has pages 65-76: page 66 is its 2nd of 12. The contents pages
  // have no number.
  EXPECT_EQ(first_line(issue, 66), numbered("Strona 66, wiersz 0: zażółć jaźń", "2/12"));
  EXPECT_EQ(first_line(issue, 0), "   REDAKCJA I KOD");
  // Mazovia bytes of ż, ó, ł.
  const auto polish = tools::mazovia_from_utf8("żółĄĘŚ");
  EXPECT_EQ(*polish, (std::vector<uint8_t>{0xA7, 0xA2, 0x92, 0x8F, 0x90, 0x98}));
}

// The fixture has the magazine's own shape, so the same links: the contents
// lines' entries and the articles' pages.
TEST(TextConverter, LinksComeFromTheContentsLinesAndTheArticlesPages) {
  tools::Issue issue;
  std::vector<tools::Diagnostic> errors;
  ASSERT_TRUE(tools::build_issue(fixture::valid_issue(), issue, errors)) << all_messages(errors);
  EXPECT_EQ(issue.page_count, 105);
  EXPECT_EQ(issue.article_count, 20);
  const auto link = [&](int e) {
    return std::pair<int, int>(issue.contents_links[e].first_page,
                               issue.contents_links[e].last_page);
  };
  EXPECT_EQ(link(0), std::pair(0, 1));     // the rows above page 0's first line
  EXPECT_EQ(link(1), std::pair(0, 1));     // a heading
  EXPECT_EQ(link(2), std::pair(2, 2));     // article 1, one page
  EXPECT_EQ(link(13), std::pair(0, 1));    // an empty line
  EXPECT_EQ(link(17), std::pair(77, 86));  // page 0's last line
  EXPECT_EQ(link(25), std::pair(102, 104));
  EXPECT_EQ(link(34), std::pair(0, 1));

  // An article one page longer moves every later link; the line of the
  // article decides its entry.
  auto sources = fixture::valid_issue();
  std::string& nine = file(sources, 20);
  nine.erase(nine.rfind("@page\n"));  // article 20: pages 102-103
  std::string& contents = file(sources, 0);
  const size_t at = contents.find("Artykuł numer 20");
  contents.insert(at, "\n");  // one line lower: page 1 line 8, entry 26
  ASSERT_TRUE(tools::build_issue(sources, issue, errors)) << all_messages(errors);
  EXPECT_EQ(link(25), std::pair(0, 1));
  EXPECT_EQ(link(26), std::pair(102, 103));
  EXPECT_EQ(issue.page_count, 104);
}

// A new issue of its own: two articles of 1 and 3 pages, listed anywhere on
// the contents pages. The pages it does not fill all name one empty page at
// the block's end, which nothing opens.
TEST(TextConverter, ASmallIssueOfItsOwn) {
  const auto line = [](const std::string& title, const std::string& author) {
    size_t n = 0;
    for (unsigned char c : title + author) n += (c & 0xC0) != 0x80;
    return title + " " + std::string(44 - n - 2, '.') + " " + author + "\n";
  };
  const std::string body =
      "Tekst strony, dosyć długi, by strona\n"
      "miała co najmniej sześćdziesiąt siedem\n"
      "bajtów, jak każda strona numeru.\n";
  std::vector<tools::SourceText> sources = {
      {"k/text/00-spis.txt", "  NASZ NUMER\n\n\n" + line("Wstęp", "Ala") +
                                 "\nZapraszamy do lektury!\n@page\n" + line("Kod", "Ola") +
                                 "\nPozdrowienia dla wszystkich!\n"},
      {"k/text/01-wstep.txt", "@article Wstęp | Ala\n" + body},
      {"k/text/02-kod.txt", "@article Kod | Ola\n" + body + "@page\n" + body + "@page\n" + body},
  };
  tools::Issue issue;
  std::vector<tools::Diagnostic> errors;
  ASSERT_TRUE(tools::build_issue(sources, issue, errors)) << all_messages(errors);
  EXPECT_EQ(issue.page_count, 6);
  EXPECT_EQ(issue.contents_links[4].first_page, 2);  // page 0 line 3
  EXPECT_EQ(issue.contents_links[4].last_page, 2);
  EXPECT_EQ(issue.contents_links[18].first_page, 3);  // page 1 line 0
  EXPECT_EQ(issue.contents_links[18].last_page, 5);
  int links = 0;
  for (const auto& l : issue.contents_links) links += l.first_page != 0;
  EXPECT_EQ(links, 2);
  const uint16_t end = issue.page_table[6];
  EXPECT_EQ(issue.text_block[end], tools::page_end);
  EXPECT_EQ(end + 1u, issue.text_block.size());
  for (int p = 6; p < 105; ++p) EXPECT_EQ(issue.page_table[p], end) << p;
  EXPECT_EQ(issue.page_table[105], issue.text_block.size());
  EXPECT_EQ(first_line(issue, 4), numbered("Tekst strony, dosyć długi, by strona", "2/3"));
}

TEST(TextConverter, LineRules) {
  // Trailing spaces go, a full line gets its 45th space, blank lines at the
  // end of a page go, blank lines at its top stay (the first with the page
  // number), comments vanish.
  const std::string text =
      "@article T | A\n"
      "@hand-set\n"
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
  EXPECT_EQ(f.pages[0].lines[0].bytes, *tools::mazovia_from_utf8(numbered("", "1/2")));
  EXPECT_EQ(f.pages[0].lines[1].bytes, (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_EQ(f.pages[0].lines[2].bytes.size(), 45u);
  EXPECT_EQ(f.pages[0].lines[2].bytes.back(), ' ');
  EXPECT_EQ(f.title, "T");
  EXPECT_EQ(f.author, "A");
  // The 60-character line is the first error (line 4 of the page, line 7 of
  // the file); the short second page is none.
  ASSERT_GE(errors.size(), 1u);
  EXPECT_EQ(errors[0].file_line, 7);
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
    {"LessThan", [](auto& s) { replace_line(file(s, 1), article_line(0, 0), "a<b"); },
     "01-artykul.txt", article_line(0, 0), 2, 1, "column 2: character '<'"},
    {"AtSign", [](auto& s) { replace_line(file(s, 1), article_line(0, 4), "mail@host"); },
     "01-artykul.txt", article_line(0, 4), 2, 5, "column 5: character '@'"},
    {"Tab", [](auto& s) { replace_line(file(s, 2), article_line(2, 1), "a\tb"); }, "02-artykul.txt",
     article_line(2, 1), 5, 2, "use spaces"},
    {"TypographicQuote",
     [](auto& s) { replace_line(file(s, 4), article_line(0, 9), "\u201Eslowo\u201D"); },
     "04-artykul.txt", article_line(0, 9), 18, 10, "use \""},
    {"AccentedLetter", [](auto& s) { replace_line(file(s, 5), article_line(0, 0), "café"); },
     "05-artykul.txt", article_line(0, 0), 22, 1, "U+00E9"},
    {"BadUtf8", [](auto& s) { replace_line(file(s, 5), article_line(1, 0), "a\xC3(b"); },
     "05-artykul.txt", article_line(1, 0), -1, 0, "not UTF-8; save it as UTF-8"},
    {"LoneCarriageReturn",
     [](auto& s) { replace_line(file(s, 6), article_line(0, 3), "old\rmac"); }, "06-artykul.txt",
     article_line(0, 3), 28, 4, "LF line ends"},
    {"EighteenLines",
     [](auto& s) { replace_line(file(s, 2), article_line(0, 9), "a\nb\nc\nd\ne\nf\ng\nh\ni"); },
     "02-artykul.txt", article_line(0, 17), 3, 18, "18 lines on the page"},
    {"ArticleOfItsAtArticleLineAlone",
     [](auto& s) { file(s, 16) = file(s, 16).substr(0, file(s, 16).find('\n') + 1); },
     "16-artykul.txt", 1, -1, 0, "the article has no text"},
    {"HandSetArticleOfItsAtArticleLineAlone",
     [](auto& s) { file(s, 16) = file(s, 16).substr(0, file(s, 16).find("@hand-set\n") + 10); },
     "16-artykul.txt", 1, -1, 0, "the article has no text"},
    {"EmptyPageAfterArticle",
     [](auto& s) { file(s, 7).insert(file(s, 7).find('\n') + 1, "@page\n"); }, "07-artykul.txt", 2,
     29, 0, "has no text"},
    {"NoArticleLine", [](auto& s) { replace_line(file(s, 8), 1, "zwykły tekst"); },
     "08-artykul.txt", 1, -1, 0, "text before the @article line"},
    {"UnknownDirective", [](auto& s) { replace_line(file(s, 8), article_line(1, 0), "@strona"); },
     "08-artykul.txt", article_line(1, 0), -1, 0, "unknown directive \"@strona\""},
    {"MissingFile", [](auto& s) { s.erase(s.begin() + 12); }, "12-*.txt", 0, -1, 0,
     "missing: no file for article 12 (the articles are numbered from 01 without gaps"},
    {"NoContents", [](auto& s) { s.erase(s.begin()); }, "00-*.txt", 0, -1, 0,
     "missing: no file for the two contents pages"},
    {"ContentsOfOnePage", [](auto& s) { replace_line(file(s, 0), 18, ""); },  // the @page line
     "00-contents.txt", 0, -1, 0, "1 page; the contents are two pages"},
    {"ArticleWithoutContentsLine",
     [](auto& s) {
       s.push_back({"text/21-dodatek.txt",
                    "@article Dodatek | Ćma\ntekst\n" + std::string(70, 'x').substr(0, 40) + "\n"});
     },
     "21-dodatek.txt", 0, -1, 0,
     "no line of the contents opens this article: the contents has 20 article lines"},
    {"ContentsLineWithoutArticle",
     [](auto& s) {
       file(s, 0) += "\nDodatek ............................... Ćma\n";
     },  // page 1 line 9
     "00-contents.txt", 28, 1, 10,
     "an article line (a leader of dots), but there is no file 21-*.txt"},
    {"MorePagesThanTheIssueHolds",
     [](auto& s) {
       std::string& t = file(s, 20);  // pages 102-104: three more
       t += "@page\nStrona 105: dalej\n" + std::string(70, 'y').substr(0, 40) + "\n";
     },
     "20-artykul.txt", 0, -1, 0,
     "pages 102-105 (4 pages): past page 104; an issue has at most 105 pages"},
    {"BadFileName",
     [](auto& s) {
       s.push_back({"text/5-extra.txt", "x\n"});
     },
     "5-extra.txt", 0, -1, 0, "not a text source name"},
    {"ContentsAuthorWrong",
     [](auto& s) { replace_line(file(s, 0), 4, "Artykuł numer 3 ........................ Kret"); },
     "00-contents.txt", 4, 0, 4, "expected \"Artykuł numer 3 ... Ćma\""},
    {"ContentsLineShort", [](auto& s) { replace_line(file(s, 0), 2, "Artykuł numer 1 ..... Ćma"); },
     "00-contents.txt", 2, 0, 2, "an article line has 44 characters, this one 25"},
    {"HeadingWithALeaderIsAnArticleLine",
     [](auto& s) { replace_line(file(s, 0), 1, "Spis ........ rzeczy"); }, "00-contents.txt", 1, 0,
     1, "an article line has 44 characters, this one 20"},
    {"BlockTooLarge",
     [](auto& s) {
       // Every article page full: 782 bytes, its first line short enough for
       // the page number.
       const std::string line = std::string(20, 'x') + " " + std::string(23, 'x');
       for (int n = 1; n <= 20; ++n) {
         std::string& t = file(s, n);
         std::string full;
         size_t at = 0;
         while (at < t.size()) {
           const size_t end = t.find('\n', at);
           const std::string source = t.substr(at, end - at);
           at = end + 1;
           if (source[0] == '@') {
             full += source + "\n";
             continue;
           }
           if (source.find("wiersz 0:") == std::string::npos) continue;
           full += "x\n";
           for (int k = 1; k < 17; ++k) full += line + "\n";
         }
         t = full;
       }
     },
     "text", 0, -1, 0, "must fit in 65024 bytes"},

    // The typesetting rules. Article 1 is page 2, article 2 pages 3-8,
    // article 13 pages 65-76.
    {"NumberPartedFromUnit",
     [](auto& s) {
       replace_line(file(s, 1), article_line(0, 2), "Karta miesza głosy z 44");
       replace_line(file(s, 1), article_line(0, 3), "kHz, jak CD.");
     },
     "01-artykul.txt", article_line(0, 2), 2, 3,
     "the number \"44\" ends the line and its unit \"kHz\" starts the next"},
    {"NumberPartedFromBytes",
     [](auto& s) {
       replace_line(file(s, 1), article_line(0, 2), "Bufor ma 64");
       replace_line(file(s, 1), article_line(0, 3), "bajtów mniej.");
     },
     "01-artykul.txt", article_line(0, 2), 2, 3, "its unit \"bajtów\""},
    {"NumberPartedFromUnitOverPageEnd",
     [](auto& s) {
       replace_line(file(s, 2), article_line(0, 9), "Karta ma 1");
       replace_line(file(s, 2), article_line(1, 0), "MB pamięci.");
     },
     "02-artykul.txt", article_line(0, 9), 3, 10, "its unit \"MB\""},
    {"DigitGroupsParted",
     [](auto& s) {
       replace_line(file(s, 1), article_line(0, 2), "Ekran ma 64");
       replace_line(file(s, 1), article_line(0, 3), "000 punktów.");
     },
     "01-artykul.txt", article_line(0, 2), 2, 3, "the number \"64 000\" is split over two lines"},
    {"OneLetterWordEndsLine",
     [](auto& s) { replace_line(file(s, 1), article_line(0, 4), "Kod, grafika i"); },
     "01-artykul.txt", article_line(0, 4), 2, 5, "the one-letter word \"i\" ends the line"},
    {"LoneWordEndsPage", [](auto& s) { replace_line(file(s, 2), article_line(0, 9), "F."); },
     "02-artykul.txt", article_line(0, 9), 3, 10, "\"F.\" alone ends the page"},
    {"ListingRunsOverPageEnd",
     [](auto& s) {
       replace_line(file(s, 2), article_line(0, 9), "  mov ax,0013h");
       replace_line(file(s, 2), article_line(1, 0), "  int 10h");
     },
     "02-artykul.txt", article_line(0, 9), 3, 10, "a listing or table runs over the end"},
    {"TableRunsOverPageEnd",
     [](auto& s) {
       replace_line(file(s, 2), article_line(0, 9), "│ 2x0 │ 220h │");
       replace_line(file(s, 2), article_line(1, 0), "└─────┴──────┘");
     },
     "02-artykul.txt", article_line(0, 9), 3, 10, "a listing or table runs over the end"},
    {"NoRoomForPageNumber",
     [](auto& s) { replace_line(file(s, 13), article_line(9, 0), std::string(38, 'x')); },
     "13-artykul.txt", article_line(9, 0), 74, 1,
     "the page number \"10/12\" stands at the right end of this line: its text "
     "may run to column 37, not 38"},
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
  EXPECT_TRUE(found) << "wanted " << c.file << ":" << c.file_line << " page " << c.page << " line "
                     << c.line << ": " << c.message << "\ngot:\n"
                     << all_messages(errors);
}

INSTANTIATE_TEST_SUITE_P(TextConverter, BadInput, testing::ValuesIn(bad_cases),
                         [](const auto& param_info) { return param_info.param.name; });

// What the typesetting rules let through: a number before a word that is no
// unit, both groups of a number on one line, a short closing sentence, a
// listing ending a page before text, a one-letter word inside a line, and on
// contents page 1 lines below its articles that open nothing.
TEST(TextConverter, TypesettingRulesLetThrough) {
  auto sources = fixture::valid_issue();
  std::string& a = file(sources, 2);
  replace_line(a, article_line(0, 2), "Moduł ma 4");
  replace_line(a, article_line(0, 3), "kanały i 64 000 bajtów w 1 MB");
  replace_line(a, article_line(0, 8), "To koniec.");
  replace_line(a, article_line(0, 9), "Smacznego!");
  replace_line(a, article_line(1, 9), "  int 10h");
  replace_line(a, article_line(2, 9), "  int 10h        ; w tle");
  replace_line(a, article_line(3, 0), "I dalej tekst, a w nim i, w oraz z.");
  replace_line(a, article_line(3, 1), std::string(41, 'x'));  // no number here
  file(sources, 0) += "\nZrobili: Borsuk, Pelikan i reszta.\nPozdrawiamy!\n";
  tools::Issue issue;
  std::vector<tools::Diagnostic> errors;
  EXPECT_TRUE(tools::build_issue(sources, issue, errors)) << all_messages(errors);
}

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
  const std::string printed = tools::print_page(tools::page_of_block(issue.text_block, 2));
  // The source of page 2, the article's lines after @article, with the page
  // number on its blank first line.
  const std::string& text = file(sources, 1);
  const std::string source = text.substr(text.find("@hand-set\n") + 10);
  std::string first = numbered("", "1/1");
  first.pop_back();  // the printer drops the 45th space
  EXPECT_EQ(printed, first + source);
  // The contents pages too, with their blank lines and dotted leaders.
  const std::string& contents = file(sources, 0);
  EXPECT_EQ(tools::print_page(tools::page_of_block(issue.text_block, 0)) + "@page\n" +
                tools::print_page(tools::page_of_block(issue.text_block, 1)),
            contents);
  EXPECT_TRUE(tools::page_of_block(issue.text_block, 105).empty());
}

}  // namespace
