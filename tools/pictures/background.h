// The background picture, drawn by program: the masthead with the title,
// the framed text panel and the two page-arrow buttons at the left edge.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/font_sheet.h"

namespace pictures {

// Where the program expects things on the screen (inclusive bounds).
struct Box {
  int x0, y0, x1, y1;
};
inline constexpr Box text_panel{40, 59, 303, 194};
inline constexpr Box panel_margin{37, 56, 306, 196};  // all paper
inline constexpr Box up_button{1, 77, 22, 111};       // outline included
inline constexpr Box down_button{1, 137, 22, 171};
inline constexpr int masthead_rows = 56;  // the cursor never goes above

// The 320 x 200 pixels; the glyphs give the lettering.
std::vector<uint8_t> draw_background(const std::vector<tools::Glyph>& glyphs);

}  // namespace pictures
