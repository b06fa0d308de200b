// dm_font_from_png: a font sheet drawn as a PNG -> the glyphs' text art that
// the rest of the build reads (font/glyphs.txt's format).
//
//   dm_font_from_png FONT_PNG OUT_GLYPHS_TXT
//
// A problem is one line, "FONT_PNG: what" (naming the pixel), and exit code
// 1; nothing is written then.
#include <cstdio>
#include <string>

#include "tools/cpp_array.h"
#include "tools/font_png.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FONT_PNG OUT_GLYPHS_TXT\n", argv[0]);
    return 2;
  }
  tools::PngImage image;
  std::vector<tools::Glyph> glyphs;
  std::string error;
  if (!tools::read_png(argv[1], image, error) ||
      !tools::glyphs_from_png(image, glyphs, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return tools::write_file(argv[2], tools::glyphs_text(glyphs)) ? 0 : 1;
}
