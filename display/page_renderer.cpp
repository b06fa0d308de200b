#include "display/page_renderer.h"

#include "content/content.h"
#include "display/display.h"
#include "display/navigation.h"
#include "display/screen.h"
#include "platform/far_ptr.h"

namespace display {

PenPosition pen_position;

namespace {

// A glyph whose cell would leave the image is not drawn. The magazine's
// pages never produce one.
constexpr uint16_t last_glyph_line = screen_height / glyph_height - 1;  // 24
constexpr uint16_t last_glyph_x = screen_width - glyph_width;           // 314

void draw_glyph(uint8_t b) {
  if (pen_position.text_line > last_glyph_line ||
      pen_position.text_x > last_glyph_x) {
    return;
  }
  platform::FarPtr source{screen_buffers.compose_buffer, glyph_cell_offset(b)};
  platform::FarPtr destination{
      screen_buffers.text_buffer,
      static_cast<uint16_t>(pen_position.text_line * text_line_bytes +
                            pen_position.text_x)};
  for (uint16_t row = 0; row < glyph_height; ++row) {
    platform::far_copy(destination, source, glyph_width);
    source.offset = static_cast<uint16_t>(source.offset + screen_width);
    destination.offset =
        static_cast<uint16_t>(destination.offset + screen_width);
  }
}

}  // namespace

void render_page() {
  render_text(content::text_block(), content::text_block_size(),
              content::page_table[page_variables.current_page]);
}

void render_text(platform::FarPtr text, uint16_t text_size, uint16_t start) {
  platform::far_fill(platform::FarPtr{screen_buffers.text_buffer, 0},
                     paper_colour, screen_bytes);

  uint16_t position = start;

  // Every page ends in its page end; the bound only keeps a damaged block
  // from reading past its end.
  while (position < text_size) {
    const uint8_t b = platform::far_read8(platform::far_add(text, position));
    ++position;
    if (b == line_end) {
      pen_position.text_x = 0;
      ++pen_position.text_line;
    } else if (b == page_end) {
      break;
    } else {
      draw_glyph(b);
      pen_position.text_x =
          static_cast<uint16_t>(pen_position.text_x + glyph_width);
    }
  }
  pen_position.text_x = 0;
  pen_position.text_line = 0;
}

}  // namespace display
