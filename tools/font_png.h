// The font sheet drawn in a paint program: a 320 x 200 PNG laid out as the
// program's sheet (5 rows of 53 cells of 6 x 8 pixels, cell b / 53, b % 53
// for byte b), ink on paper. Read back into glyphs, and written as the text
// art of font/glyphs.txt, which the rest of the build reads.
//
// A palette PNG draws with colour 9 (ink) on 53 (paper); any other PNG in
// two colours, the paper being that of its bottom right pixel. Cells of bytes
// without a glyph (the space among them) and everything right of and below
// the cells stay paper.
#pragma once

#include <string>
#include <vector>

#include "tools/font_sheet.h"
#include "tools/png_import.h"

namespace tools {

// On a problem returns false with what is wrong (and at which pixel) in
// `error`, in words that follow "FILE: ".
bool glyphs_from_png(const PngImage& image, std::vector<Glyph>& glyphs,
                     std::string& error);

// The glyphs as font/glyphs.txt writes them: "== 0xHH c" and 8 rows of 6.
std::string glyphs_text(const std::vector<Glyph>& glyphs);

}  // namespace tools
