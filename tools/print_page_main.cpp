// dm_print_page: prints pages of a built text block back as UTF-8, as their
// source holds them (the closing space of a full line dropped); a range of
// pages is printed with @page between them.
//
//   dm_print_page TEXT_BLOCK_BIN PAGE [LAST_PAGE]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/cpp_array.h"
#include "tools/issue.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s TEXT_BLOCK_BIN PAGE [LAST_PAGE]\n",
                 argv[0]);
    return 2;
  }
  std::string data;
  if (!tools::read_file(argv[1], data)) {
    std::fprintf(stderr, "%s: cannot read\n", argv[1]);
    return 1;
  }
  const std::vector<uint8_t> block(data.begin(), data.end());
  const int first = std::atoi(argv[2]);
  const int last = argc == 4 ? std::atoi(argv[3]) : first;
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
