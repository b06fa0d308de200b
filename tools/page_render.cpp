/*
 * Composes a page picture from a text block, a font sheet and a background. The drawing code
 * paints straight into the picture it is given, so that picture must already hold the background.
 * Glyph cells go down first and the cursor last, on top of them. Counting the pages that hold text
 * needs only the block.
 */
#include "tools/page_render.h"

#include <cstdio>

#include "content/content.h"
#include "content/cursor.h"
#include "display/screen.h"
#include "tools/cpp_array.h"
#include "tools/issue.h"
#include "tools/mazovia.h"

namespace tools {
namespace {

// The program's geometry (display/screen.h).
constexpr int screen_w = display::screen_width,
              screen_h = display::screen_height;
constexpr int window_x = display::text_window_x,
              window_y = display::text_window_y;
constexpr int window_w = display::text_window_width,
              window_h = display::text_window_height;
constexpr int cell_w = display::glyph_width, cell_h = display::glyph_height;
constexpr int cells_per_row = display::glyphs_per_row;
constexpr int cursor_size = display::cursor_size;

bool read_bytes(const char* path, std::vector<uint8_t>& out) {
  std::string data;
  if (!read_file_reporting(path, data)) return false;
  out.assign(data.begin(), data.end());
  return true;
}

bool read_picture(const char* path, Picture& picture) {
  std::vector<uint8_t> file;
  if (!read_bytes(path, file)) return false;
  if (read_pbm(file, picture)) return true;
  std::fprintf(stderr, "%s: not a picture of the build (IFF PBM)\n", path);
  return false;
}

}  // namespace

bool read_page_sources(const char* block_path, const char* font_path,
                       const char* background_path, PageSources& sources) {
  // The chain stops at the first file that fails, leaving the later members of sources untouched.
  return read_bytes(block_path, sources.block) &&
         read_picture(font_path, sources.font) &&
         read_picture(background_path, sources.background);
}

void render_page(const std::vector<uint8_t>& page, const Picture& font,
                 Picture& screen, std::optional<CursorAt> cursor) {
  int column = 0, line = 0;
  for (uint8_t b : page) {
    if (b == page_end) break;
    if (b == line_end) {
      column = 0;
      ++line;
      continue;
    }
    for (int y = 0; y < cell_h; ++y) {
      for (int x = 0; x < cell_w; ++x) {
        const int tx = column * cell_w + x, ty = line * cell_h + y;
        // Tested for each pixel, so a glyph across the right or bottom edge is cut, not dropped.
        // Text past the right edge still advances column until the next line_end.
        if (tx >= window_w || ty >= window_h) continue;
        // The remainder picks the sheet column and the quotient the row: b = cells_per_row is the
        // first cell of the second row.
        const int sx = (b % cells_per_row) * cell_w + x;
        const int sy = (b / cells_per_row) * cell_h + y;
        screen.pixels[static_cast<size_t>((window_y + ty) * screen_w +
                                          window_x + tx)] =
            font.pixels[static_cast<size_t>(sy * screen_w + sx)];
      }
    }
    ++column;
  }
  if (!cursor) return;
  for (int y = 0; y < cursor_size; ++y) {
    for (int x = 0; x < cursor_size; ++x) {
      const int px = cursor->x + x, py = cursor->y + y;
      const uint8_t c =
          pictures::cursor_sprite[static_cast<size_t>(y * cursor_size + x)];
      // Colour 0 is transparent in the cursor, whereas glyph cells are copied whole.
      if (c != 0 && px >= 0 && py >= 0 && px < screen_w && py < screen_h) {
        screen.pixels[static_cast<size_t>(py * screen_w + px)] = c;
      }
    }
  }
}

int written_pages(const std::vector<uint8_t>& block) {
  int pages = 0;
  // Counting ends at the first empty page: text on pages 0 to 3 and none on 4 gives 4, whatever
  // follows.
  while (pages < content::page_count) {
    const std::vector<uint8_t> page = page_of_block(block, pages);
    if (page.size() <= 1) break;  // none, or the lone page end
    ++pages;
  }
  return pages;
}

}  // namespace tools
