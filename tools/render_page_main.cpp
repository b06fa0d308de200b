// dm_render_page: shows a page as the program puts it on screen, as a PNG:
// the background picture, the page's glyphs from the font sheet in the text
// window, and optionally the cursor.
//
//   dm_render_page TEXT_BLOCK_BIN FONT_IFF BACKGROUND_IFF PAGE OUT_PNG [X Y]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/cursor.h"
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
  constexpr int window_x = 40, window_y = 59, window_w = 264, window_h = 136;
  int column = 0, line = 0;
  for (uint8_t b : page) {
    if (b == tools::page_end) break;
    if (b == tools::line_end) {
      column = 0;
      ++line;
      continue;
    }
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 6; ++x) {
        const int tx = column * 6 + x, ty = line * 8 + y;
        if (tx >= window_w || ty >= window_h) continue;
        const int sx = (b % 53) * 6 + x, sy = (b / 53) * 8 + y;
        screen.pixels[static_cast<size_t>((window_y + ty) * 320 + window_x +
                                          tx)] =
            font.pixels[static_cast<size_t>(sy * 320 + sx)];
      }
    }
    ++column;
  }
  if (argc == 8) {
    const int cx = std::atoi(argv[6]), cy = std::atoi(argv[7]);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        const uint8_t c =
            pictures::cursor_sprite[static_cast<size_t>(y * 10 + x)];
        if (c != 0 && cx + x < 320 && cy + y < 200) {
          screen.pixels[static_cast<size_t>((cy + y) * 320 + cx + x)] = c;
        }
      }
    }
  }
  return tools::write_png(argv[5], screen.pixels, 320, 200, screen.palette) ? 0
                                                                            : 1;
}
