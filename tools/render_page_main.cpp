// dm_render_page: shows a page as the program puts it on screen, as a PNG:
// the background picture, the page's glyphs from the font sheet in the text
// window, and optionally the cursor (clipped to the screen wherever it is).
//
//   dm_render_page TEXT_BLOCK_BIN FONT_IFF BACKGROUND_IFF PAGE OUT_PNG [X Y]
#include <algorithm>
#include <cstdio>
#include <string>

#include "display/screen.h"
#include "tools/cpp_array.h"
#include "tools/issue.h"
#include "tools/page_render.h"
#include "tools/png_export.h"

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
  tools::PageSources sources;
  if (!tools::read_page_sources(argv[1], argv[2], argv[3], sources)) return 1;
  const std::vector<uint8_t>& block = sources.block;
  const tools::Picture& font = sources.font;
  tools::Picture screen = sources.background;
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
  return tools::write_png(argv[5], screen.pixels, display::screen_width,
                          display::screen_height, screen.palette)
             ? 0
             : 1;
}
