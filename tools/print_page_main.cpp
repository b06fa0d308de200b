// dm_print_page: prints pages of a built text block back as UTF-8, as their
// source holds them (the closing space of a full line dropped); a range of
// pages is printed with @page between them.
//
//   dm_print_page TEXT_BLOCK_BIN PAGE [LAST_PAGE]
#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/cpp_array.h"
#include "tools/issue.h"

int main(int argc, char** argv) {
  const auto first_page =
      argc >= 3 ? tools::parse_number(argv[2]) : std::nullopt;
  const auto last_page = argc == 4 ? tools::parse_number(argv[3]) : first_page;
  if ((argc != 3 && argc != 4) || !first_page || !last_page ||
      *first_page < 0 || *last_page < *first_page) {
    std::fprintf(stderr,
                 "usage: %s TEXT_BLOCK_BIN PAGE [LAST_PAGE]: pages from 0, "
                 "the last not before the first\n",
                 argv[0]);
    return 2;
  }
  std::string data;
  if (!tools::read_file_reporting(argv[1], data)) return 1;
  const std::vector<uint8_t> block(data.begin(), data.end());
  const int first = static_cast<int>(std::min(*first_page, 1000L));
  const int last = static_cast<int>(std::min(*last_page, 1000L));
  for (int p = first; p <= last; ++p) {
    const std::vector<uint8_t> page = tools::page_of_block(block, p);
    if (page.empty()) {
      std::fprintf(stderr, "no page %d in %s\n", p, argv[1]);
      return 1;
    }
    if (p > first) std::fputs("@page\n", stdout);
    std::fputs(tools::print_page(page).c_str(), stdout);
  }
  return 0;
}
