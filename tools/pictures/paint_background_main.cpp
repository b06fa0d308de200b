// dm_paint_background: paints the magazine's own background picture (the
// masthead lettered with the font's glyphs, the framed paper panel, the two
// arrow buttons) in its palette and saves it as a 320 x 200 palette PNG, the
// file content/pictures/background.png holds.
//
//   dm_paint_background GLYPHS_TXT OUT_PNG
#include <cstdio>
#include <string>

#include "tools/cpp_array.h"
#include "tools/font_sheet.h"
#include "tools/iff_pbm.h"
#include "tools/pictures/background.h"
#include "tools/pictures/palette.h"
#include "tools/png_export.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s GLYPHS_TXT OUT_PNG\n", argv[0]);
    return 2;
  }
  std::string source;
  if (!tools::read_file_reporting(argv[1], source)) return 1;
  std::vector<tools::Glyph> glyphs;
  std::string error;
  if (!tools::parse_glyphs(source, glyphs, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return tools::write_png(argv[2], pictures::draw_background(glyphs),
                          tools::picture_width, tools::picture_height,
                          pictures::magazine_palette())
             ? 0
             : 1;
}
