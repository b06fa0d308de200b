// Lines of text are 8 pixels apart and glyph cells are 8 pixels high, so the
// bottom row of one line's cells lies right above the top row of the next
// line's. This finds every place in a text block where a glyph's ink in its
// bottom row touches the ink of a glyph in the top row below it: the two
// pixels are 8-adjacent (straight below or one column to either side, so a
// glyph may also touch a neighbour of the glyph below it).
//
// Shades, box-drawing pieces and blocks (bytes 0xB0 to 0xDF) are drawn to
// their cells' edges so that they join one another; a pair of two of them is
// never a fault, and neither is one of them against a glyph without a mark.
// A Polish letter's mark (an accent, a dot, an ogonek) must stay clear of
// every glyph, pieces included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/font_sheet.h"

namespace tools {

struct LineTouch {
  int page = 0;  // magazine page, from 0
  int line = 0;  // line of the upper glyph, from 1; the lower is on line + 1
  int column_above = 0;  // glyph of its line, from 1
  int column_below = 0;  // column_above - 1, column_above or column_above + 1
  uint8_t above = 0;     // the two bytes
  uint8_t below = 0;
};

// Each touching pair once, in page, line and column order. Lines are laid
// out as the renderer draws them: glyph k of a line at pixel columns 6k to
// 6k + 5, whatever the line's length.
std::vector<LineTouch> find_line_touches(
    const std::vector<Glyph>& glyphs, const std::vector<uint8_t>& text_block);

// "page 92, line 8, column 14: 'j' touches 'Ś' below it (line 9, column 14)"
std::string describe_touch(const LineTouch& touch);

}  // namespace tools
