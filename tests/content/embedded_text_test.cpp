// The page text as the build compiled it into the program.
#include <gtest/gtest.h>

#include <vector>

#include "content/content.h"
#include "content/embedded.h"
#include "tools/issue.h"
#include "tools/mazovia.h"
#include "tools/text_source.h"

namespace {

std::vector<uint8_t> block() {
  return {content::embedded::text_bytes,
          content::embedded::text_bytes + content::embedded::text_size};
}

// Splits page p at its line_end bytes. The scan stops only at a page_end byte, so the page must
// have one. The list starts with one empty line, so a line_end just before page_end leaves an
// empty last line.
std::vector<std::vector<uint8_t>> lines_of(int p) {
  std::vector<std::vector<uint8_t>> lines(1);
  for (uint16_t at = content::page_table[p];; ++at) {
    const uint8_t b = content::embedded::text_bytes[at];
    if (b == tools::page_end) break;
    if (b == tools::line_end) {
      lines.emplace_back();
    } else {
      lines.back().push_back(b);
    }
  }
  return lines;
}

TEST(EmbeddedText, PageTableRisesAndEachPageEndsAtItsNext) {
  EXPECT_EQ(content::page_table[0], 0);
  // The table has one entry more than there are pages; the last one closes the final page, so page
  // p is the bytes from entry p up to entry p + 1.
  EXPECT_EQ(content::page_table[content::page_count], content::embedded::text_size);
  for (int p = 0; p < content::page_count; ++p) {
    const uint16_t start = content::page_table[p];
    const uint16_t end = content::page_table[p + 1];
    ASSERT_LT(start, end);
    const int size = end - start;
    EXPECT_GE(size, tools::min_page_bytes) << "page " << p;
    EXPECT_LE(size, tools::max_page_bytes) << "page " << p;
    // The last byte is left out because it must be the page_end itself. An earlier one would make
    // lines_of drop the rest of the page.
    for (uint16_t at = start; at + 1 < end; ++at) {
      ASSERT_NE(content::embedded::text_bytes[at], tools::page_end)
          << "page " << p << " has a page end inside";
    }
    EXPECT_EQ(content::embedded::text_bytes[end - 1], tools::page_end);
  }
}

TEST(EmbeddedText, EveryByteHasAGlyphAndEveryLineFits) {
  for (int p = 0; p < content::page_count; ++p) {
    const auto lines = lines_of(p);
    EXPECT_LE(lines.size(), 17u) << "page " << p;
    for (size_t l = 0; l < lines.size(); ++l) {
      const auto& line = lines[l];
      ASSERT_LE(line.size(), 45u) << "page " << p << " line " << l;
      // A full line keeps its last column blank, so at most 44 columns carry text.
      if (line.size() == 45) {
        EXPECT_EQ(line[44], ' ') << "page " << p << " line " << l;
      }
      for (uint8_t b : line) {
        EXPECT_TRUE(b == ' ' || tools::has_glyph(b))
            << "page " << p << " line " << l << " byte " << int{b};
      }
    }
  }
}

// Carries the page the next article must start on through the links in table order. Pages 0 and 1
// are the contents, so it starts at 2; {2, 2} moves it to 3 and {3, 8} to 9. Ending at page_count
// shows that the last article reaches the last page.
TEST(EmbeddedText, ArticlesCoverPagesTwoToTheLastWithoutGaps) {
  int next = 2;
  int articles = 0;
  for (const content::ContentsLink& link : content::contents_links) {
    if (link.first_page == 0) {
      EXPECT_EQ(link.last_page, 1);
      continue;
    }
    EXPECT_EQ(link.first_page, next);
    EXPECT_GE(link.last_page, link.first_page);
    next = link.last_page + 1;
    ++articles;
  }
  EXPECT_EQ(next, content::page_count);
  EXPECT_EQ(articles, 20);
}

// The links the contents lines of this issue make, as the program has always
// had them: each line's entry, the articles' first and last pages.
TEST(EmbeddedText, ContentsLinksAreTheIssuesTable) {
  constexpr content::ContentsLink none{0, 1};
  constexpr content::ContentsLink table[content::contents_link_count] = {
      none,     none,     {2, 2},   {3, 8},   {9, 17}, {18, 21}, {22, 27},  {28, 28},   {29, 31},
      {32, 39}, {40, 46}, {47, 58}, {59, 60}, none,    none,     {61, 64},  {65, 76},   {77, 86},
      {87, 91}, {92, 92}, {93, 94}, {95, 96}, none,    none,     {97, 101}, {102, 104}, none,
      none,     none,     none,     none,     none,    none,     none,      none,
  };
  for (int e = 0; e < content::contents_link_count; ++e) {
    EXPECT_EQ(content::contents_links[e].first_page, table[e].first_page) << "entry " << e;
    EXPECT_EQ(content::contents_links[e].last_page, table[e].last_page) << "entry " << e;
  }
}

TEST(EmbeddedText, ContentsLinesWithALinkAreArticleLines) {
  for (int p = 0; p < 2; ++p) {
    const auto lines = lines_of(p);
    for (int l = 0; l < 17; ++l) {
      const auto& link = content::contents_links[17 * p + l + 1];
      const bool present = l < static_cast<int>(lines.size());
      const std::string text = present ? std::string(lines[l].begin(), lines[l].end()) : "";
      const bool leader = text.find("... ") != std::string::npos;
      if (link.first_page != 0) {
        EXPECT_EQ(text.size(), 45u) << "page " << p << " line " << l;
        EXPECT_TRUE(leader) << "page " << p << " line " << l;
      } else {
        EXPECT_FALSE(leader) << "page " << p << " line " << l;
      }
    }
  }
}

TEST(EmbeddedText, EveryArticlePageEndsItsFirstLineWithItsNumber) {
  for (const content::ContentsLink& link : content::contents_links) {
    if (link.first_page == 0) continue;
    const int pages = link.last_page - link.first_page + 1;
    for (int p = link.first_page; p <= link.last_page; ++p) {
      const auto first = lines_of(p).front();
      const std::string number =
          std::to_string(p - link.first_page + 1) + "/" + std::to_string(pages);
      // The positions below count back from a full line, with the number ending in byte 43 and a
      // blank in byte 44, so another length has to stop the test here.
      ASSERT_EQ(first.size(), 45u) << "page " << p;
      EXPECT_EQ(std::string(first.end() - 1 - static_cast<long>(number.size()), first.end() - 1),
                number)
          << "page " << p;
      // Page 66 of the article on pages 65 to 76 wants "2/12", with the blank in byte 39. Without
      // this check a wrong "12/12" would pass, as it ends in the same four characters.
      EXPECT_EQ(first[44 - number.size() - 1], ' ') << "page " << p;
    }
  }
}

// Takes each page through print_page and parse_source, so a byte that the printed form loses or
// changes shows up with its page number.
TEST(EmbeddedText, EveryPagePrintsBackToItsOwnBytes) {
  const std::vector<uint8_t> all = block();
  for (int p = 0; p < content::page_count; ++p) {
    const std::vector<uint8_t> page = tools::page_of_block(all, p);
    const std::string printed = tools::print_page(page);
    std::vector<tools::Diagnostic> errors;
    const tools::SourceFile again = tools::parse_source("printed", printed, true, p, errors);
    ASSERT_TRUE(errors.empty()) << tools::format_diagnostic(errors[0]);
    ASSERT_EQ(again.pages.size(), 1u);
    EXPECT_EQ(tools::page_bytes(again.pages[0]), page) << "page " << p;
  }
}

}  // namespace
