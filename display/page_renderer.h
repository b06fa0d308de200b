// Draws the page on show into text_buffer with the font sheet's glyph cells.
#pragma once

#include <cstdint>

#include "display/screen.h"
#include "platform/far_ptr.h"

namespace display {

// The pen: pixel column and text line of the next glyph. Both are 0 between
// calls of render_page.
struct PenPosition {
  uint16_t text_x = 0;
  uint16_t text_line = 0;
};
extern PenPosition pen_position;

inline constexpr uint8_t line_end = 0x0A;
inline constexpr uint8_t page_end = 0x0D;

// Draws the text that starts at `start` in `text` (of `text_size` bytes) up
// to its page end, as render_page does for the page on show.
void render_text(platform::FarPtr text, uint16_t text_size, uint16_t start);

}  // namespace display
