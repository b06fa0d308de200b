// dm_render_page: shows a page as the program puts it on screen, as a PNG:
// the background picture, the page's glyphs from the font sheet in the text
// window, and optionally the cursor (clipped to the screen wherever it is).
//
//   dm_render_page TEXT_BLOCK_BIN FONT_IFF BACKGROUND_IFF PAGE OUT_PNG [X Y]
#include <cstdio>
#include <string>

#include "tools/cpp_array.h"
#include "tools/iff_pbm.h"
#include "tools/issue.h"
#include "tools/page_render.h"
#include "tools/png_export.h"

namespace {

bool read_bytes(const char* path, std::vector<uint8_t>& out) {
  std::string data;
  if (!tools::read_file(path, data)) {
    std::fprintf(stderr, "%s: %s\n", path, tools::read_problem(path).c_str());
    return false;
  }
  out.assign(data.begin(), data.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const auto page_number =
      argc >= 5 ? tools::parse_number(argv[4]) : std::nullopt;
  const auto x = argc == 8 ? tools::parse_number(argv[6]) : std::nullopt;
  const auto y = argc == 8 ? tools::parse_number(argv[7]) : std::nullopt;
  if ((argc != 6 && argc != 8) || !page_number || *page_number < 0 ||
      (argc == 8 && (!x || !y))) {
    std::fprintf(stderr,
                 "usage: %s TEXT_BLOCK_BIN FONT_IFF BACKGROUND_IFF PAGE "
                 "OUT_PNG [X Y]: PAGE from 0, X and Y whole numbers\n",
                 argv[0]);
    return 2;
  }
  std::vector<uint8_t> block, font_file, background_file;
  if (!read_bytes(argv[1], block) || !read_bytes(argv[2], font_file) ||
      !read_bytes(argv[3], background_file)) {
    return 1;
  }
  tools::Picture font, screen;
  if (!tools::read_pbm(font_file, font)) {
    std::fprintf(stderr, "%s: not a picture\n", argv[2]);
    return 1;
  }
  if (!tools::read_pbm(background_file, screen)) {
    std::fprintf(stderr, "%s: not a picture\n", argv[3]);
    return 1;
  }
  const std::vector<uint8_t> page = tools::page_of_block(
      block, static_cast<int>(std::min(*page_number, 1000L)));
  if (page.empty()) {
    std::fprintf(stderr, "%s: no page %s\n", argv[1], argv[4]);
    return 1;
  }
  std::optional<tools::CursorAt> cursor;
  if (argc == 8) {
    const auto clamp = [](long v) {
      return static_cast<int>(std::max(-1000L, std::min(v, 1000L)));
    };
    cursor = tools::CursorAt{clamp(*x), clamp(*y)};
  }
  tools::render_page(page, font, screen, cursor);
  return tools::write_png(argv[5], screen.pixels, 320, 200, screen.palette) ? 0
                                                                            : 1;
}
