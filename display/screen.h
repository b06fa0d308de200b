// Geometry of the mode 13h screen and of the screen buffers.
#pragma once

#include <cstdint>

namespace display {

inline constexpr uint16_t screen_width = 320;
inline constexpr uint16_t screen_height = 200;
inline constexpr uint16_t screen_bytes =
    screen_width * screen_height;  // 64,000

inline constexpr uint8_t paper_colour = 0x35;

// The rectangle of the screen where page text shows: (40, 59) to (303, 194).
inline constexpr uint16_t text_window_x = 40;
inline constexpr uint16_t text_window_y = 59;
inline constexpr uint16_t text_window_width = 264;
inline constexpr uint16_t text_window_height = 136;

inline constexpr uint16_t glyph_width = 6;
inline constexpr uint16_t glyph_height = 8;
inline constexpr uint16_t text_line_bytes =
    glyph_height * screen_width;  // 2,560

// The font sheet holds its glyphs in rows of 53 cells of 6 x 8 pixels.
inline constexpr uint16_t glyphs_per_row = 53;

// Offset in the font sheet of the cell of byte b.
constexpr uint16_t glyph_cell_offset(uint8_t b) {
  return static_cast<uint16_t>((b / glyphs_per_row) * text_line_bytes +
                               (b % glyphs_per_row) * glyph_width);
}

// The mouse cursor is a square of 10 x 10 pixels, its tip at the top left.
inline constexpr uint16_t cursor_size = 10;

}  // namespace display
