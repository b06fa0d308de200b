// dm_line_gap_check: refuses a text block in which a glyph touches a glyph
// on the line above or below it (see line_gap.h).
//
//   dm_line_gap_check GLYPHS_TXT TEXT_BLOCK_BIN STAMP
//
// Reads the font's source and the text block as the text converter built it.
// Each touching pair is printed as "page P, line L, column C: 'a' touches 'b'
// below it (line L + 1, column C')" (the magazine's page, as dm_print_page
// shows it; lines and columns from 1), and the run ends with exit code 1;
// otherwise it writes STAMP, for the build to depend on.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/cpp_array.h"
#include "tools/font_sheet.h"
#include "tools/line_gap.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s GLYPHS_TXT TEXT_BLOCK_BIN STAMP\n",
                 argv[0]);
    return 2;
  }
  std::string source, block;
  if (!tools::read_file_reporting(argv[1], source)) return 1;
  if (!tools::read_file_reporting(argv[2], block)) return 1;
  std::vector<tools::Glyph> glyphs;
  std::string error;
  if (!tools::parse_glyphs(source, glyphs, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const std::vector<uint8_t> text(block.begin(), block.end());
  const std::vector<tools::LineTouch> touches =
      tools::find_line_touches(glyphs, text);
  if (!touches.empty()) {
    // The first few are enough to see what is wrong (a font all ink
    // touches everywhere).
    constexpr size_t shown = 20;
    for (size_t i = 0; i < touches.size() && i < shown; ++i) {
      std::fprintf(stderr, "%s\n", tools::describe_touch(touches[i]).c_str());
    }
    if (touches.size() > shown) {
      std::fprintf(stderr, "... and %zu more\n", touches.size() - shown);
    }
    std::fprintf(stderr,
                 "%zu pair(s) of glyphs touch across lines; rewrap the "
                 "text there or change the glyphs in %s\n",
                 touches.size(), argv[1]);
    return 1;
  }
  return tools::write_file(argv[3],
                           "no glyph touches the line above or below\n")
             ? 0
             : 1;
}
