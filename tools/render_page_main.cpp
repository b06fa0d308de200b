// dm_render_page: shows a page as the program puts it on screen, as a PNG:
// the background picture, the page's glyphs from the font sheet in the text
// window, and optionally the cursor.
//
//   dm_render_page TEXT_BLOCK_BIN FONT_IFF BACKGROUND_IFF PAGE OUT_PNG [X Y]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/cursor.h"
#include "display/screen.h"
#include "tools/cpp_array.h"
#include "tools/iff_pbm.h"
#include "tools/issue.h"
#include "tools/mazovia.h"
#include "tools/png_export.h"

namespace {

bool read_bytes(const char* path, std::vector<uint8_t>& out) {
  std::string data;
  if (!tools::read_file(path, data)) {
    std::fprintf(stderr, "%s: cannot read\n", path);
    return false;
  }
  out.assign(data.begin(), data.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 8) {
    std::fprintf(stderr,
                 "usage: %s TEXT_BLOCK_BIN FONT_IFF BACKGROUND_IFF PAGE "
                 "OUT_PNG [X Y]\n",
                 argv[0]);
    return 2;
  }
  std::vector<uint8_t> block, font_file, background_file;
  if (!read_bytes(argv[1], block) || !read_bytes(argv[2], font_file) ||
      !read_bytes(argv[3], background_file)) {
    return 1;
  }
  tools::Picture font, screen;
  if (!tools::read_pbm(font_file, font) ||
      !tools::read_pbm(background_file, screen)) {
    std::fprintf(stderr, "not a picture\n");
    return 1;
  }
  const std::vector<uint8_t> page =
      tools::page_of_block(block, std::atoi(argv[4]));
  if (page.empty()) {
    std::fprintf(stderr, "no page %s\n", argv[4]);
    return 1;
  }
  using namespace display;
  int column = 0, line = 0;
  for (uint8_t b : page) {
    if (b == tools::page_end) break;
    if (b == tools::line_end) {
      column = 0;
      ++line;
      continue;
    }
    for (int y = 0; y < glyph_height; ++y) {
      for (int x = 0; x < glyph_width; ++x) {
        const int tx = column * glyph_width + x, ty = line * glyph_height + y;
        if (tx >= text_window_width || ty >= text_window_height) continue;
        screen.pixels[static_cast<size_t>((text_window_y + ty) * screen_width +
                                          text_window_x + tx)] =
            font.pixels[glyph_cell_offset(b) +
                        static_cast<size_t>(y * screen_width + x)];
      }
    }
    ++column;
  }
  if (argc == 8) {
    const int cx = std::atoi(argv[6]), cy = std::atoi(argv[7]);
    for (int y = 0; y < cursor_size; ++y) {
      for (int x = 0; x < cursor_size; ++x) {
        const uint8_t c =
            pictures::cursor_sprite[static_cast<size_t>(y * cursor_size + x)];
        if (c != 0 && cx + x < screen_width && cy + y < screen_height) {
          screen.pixels[static_cast<size_t>((cy + y) * screen_width + cx + x)] =
              c;
        }
      }
    }
  }
  return tools::write_png(argv[5], screen.pixels, display::screen_width,
                          display::screen_height, screen.palette)
             ? 0
             : 1;
}
