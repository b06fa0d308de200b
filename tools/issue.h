// Putting the issue together: the contents file and the twenty article files
// become the text block and the page table. Checks what no single file can:
// that every file is there, that each article has the pages its contents
// link gives, that the contents lines show the articles' titles and authors
// where the links expect them, and that the block fits in 64 KB.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/text_source.h"

namespace tools {

inline constexpr int article_count = 20;
inline constexpr int issue_page_count = 105;
// The program's text block holds 65,024 bytes; the pages must fit in it.
inline constexpr size_t max_block_bytes = 65024;

struct SourceText {
  std::string path;  // as shown in messages; its file name is NN-slug.txt
  std::string text;
};

struct Issue {
  std::vector<uint8_t> text_block;
  std::array<uint16_t, issue_page_count + 1> page_table{};
};

// The contents entries that open an article, in contents order; article n
// (file NN = n) is behind entry article_entries()[n - 1].
std::array<int, article_count> article_entries();

// True when the issue was built; otherwise `errors` says why.
bool build_issue(const std::vector<SourceText>& sources, Issue& issue,
                 std::vector<Diagnostic>& errors);

// The text of page p of a text block (from its first byte to its page end,
// which is included), found by counting page ends; empty when p is past the
// last page.
std::vector<uint8_t> page_of_block(const std::vector<uint8_t>& block, int p);

// A page as UTF-8 lines, each followed by LF; the space that ends a full line
// is dropped, so a page reads back as it was written.
std::string print_page(const std::vector<uint8_t>& page);

}  // namespace tools
