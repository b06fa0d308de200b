// Putting the issue together: the contents file and the article files become
// the text block, the page table and the contents links. Checks what no
// single file can: that the article files are numbered 01, 02, ... without
// gaps, that the contents has one article line for each of them, in the same
// order, showing its title and author, that the issue keeps to 105 pages and
// that the block fits in the program's 65,024 bytes.
//
// The links come from the sources: the k-th article line of the contents
// (a line with a leader of dots) opens article file k, whose pages follow
// those of the article before it from page 2 on. Every other line of the
// contents opens nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "content/content.h"
#include "tools/text_source.h"

namespace tools {

inline constexpr int issue_page_count = content::page_count;
inline constexpr int contents_lines = 17;  // a contents page's lines
// The program's text block holds 65,024 bytes; the pages must fit in it.
inline constexpr size_t max_block_bytes = 65024;

struct SourceText {
  std::string path;  // as shown in messages; its file name is NN-slug.txt
  std::string text;
};

struct Issue {
  std::vector<uint8_t> text_block;
  // Entry p: page p's offset; past the issue's last page every entry names
  // one empty page (a lone page end) at the block's end; entry 105: the
  // block's size.
  std::array<uint16_t, issue_page_count + 1> page_table{};
  // Entry 17 * p + L + 1 for line L of contents page p; entry 0 is the rows
  // above page 0's first line and opens nothing.
  std::array<content::ContentsLink, content::contents_link_count>
      contents_links{};
  int page_count = 0;     // pages written, the contents included
  int article_count = 0;  // article files
};

// True when the issue was built; otherwise `errors` says why.
bool build_issue(const std::vector<SourceText>& sources, Issue& issue,
                 std::vector<Diagnostic>& errors,
                 Language language = Language::polish);

// The text of page p of a text block (from its first byte to its page end,
// which is included), found by counting page ends; empty when p is past the
// last page.
std::vector<uint8_t> page_of_block(const std::vector<uint8_t>& block, int p);

// A page as UTF-8 lines, each followed by LF; the space that ends a full line
// is dropped, so a page reads back as it was written.
std::string print_page(const std::vector<uint8_t>& page);

}  // namespace tools
