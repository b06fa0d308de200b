/*
 * Parses the glyphs' text art and draws the glyphs onto a sheet of palette indices. parse_glyphs
 * goes line by line and is in one of two states: inside a glyph, where exactly 8 rows must follow,
 * or between glyphs, where it takes headers, comments and blank lines. draw_font_sheet does no
 * checks of its own and places each glyph by its byte value, so the order of the list doesn't
 * matter.
 */
#include "tools/font_sheet.h"

#include <cstdlib>

#include "tools/iff_pbm.h"
#include "tools/mazovia.h"

namespace tools {

bool parse_glyphs(std::string_view text, std::vector<Glyph>& glyphs,
                  std::string& error) {
  glyphs.clear();
  std::array<bool, 256> seen{};
  int line_number = 0;
  Glyph* current = nullptr;
  int rows = 0;
  const auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(line_number) + ": " + what;
    return false;
  };
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++line_number;
    // Rows are handled before the comment test below, because a glyph row may itself begin with
    // '#'. A blank line or comment inside a glyph is therefore an error.
    if (current != nullptr && rows < glyph_height) {
      if (line.size() != glyph_width ||
          line.find_first_not_of(".#") != std::string_view::npos) {
        return fail("a glyph row is 6 characters of '.' and '#'");
      }
      for (int x = 0; x < glyph_width; ++x) {
        current->ink[rows][x] = line[x] == '#';
      }
      ++rows;
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    // The positions are fixed: in "== 0x41 A" the two hex digits are at 5, the space at 7 and the
    // character from 8 to the end of the line.
    if (line.substr(0, 5) != "== 0x" || line.size() < 9 || line[7] != ' ') {
      return fail("expected a header \"== 0xHH c\"");
    }
    char* parsed_end = nullptr;
    const std::string hex(line.substr(5, 2));
    const long value = std::strtol(hex.c_str(), &parsed_end, 16);
    if (parsed_end != hex.c_str() + 2) return fail("bad byte value");
    const auto b = static_cast<uint8_t>(value);
    if (!has_glyph(b)) return fail("byte " + hex + " has no glyph cell");
    if (seen[b]) return fail("byte " + hex + " drawn twice");
    const std::string_view shown = line.substr(8);
    const Utf8Char c = decode_utf8(shown, 0);
    // The character must fill the rest of the line, so trailing spaces or a carriage return are
    // refused too.
    if (!c.valid || static_cast<size_t>(c.length) != shown.size() ||
        c.c != unicode_from_mazovia(b)) {
      return fail("the header of byte " + hex + " must show " +
                  describe_char(unicode_from_mazovia(b)));
    }
    seen[b] = true;
    glyphs.push_back({b, {}});
    // The pointer leads into the vector, which may move when it grows, so it has to be set again
    // after each push_back.
    current = &glyphs.back();
    rows = 0;
  }
  if (current != nullptr && rows < glyph_height) {
    return fail("the last glyph has fewer than 8 rows");
  }
  for (int b = 0; b < 256; ++b) {
    if (has_glyph(static_cast<uint8_t>(b)) && !seen[b]) {
      line_number = 0;
      return fail("no glyph for " +
                  describe_char(unicode_from_mazovia(static_cast<uint8_t>(b))));
    }
  }
  return true;
}

std::vector<uint8_t> draw_font_sheet(const std::vector<Glyph>& glyphs) {
  std::vector<uint8_t> sheet(picture_pixels, paper_colour);
  for (const Glyph& glyph : glyphs) {
    // Byte 65 is in row 1, column 12, so its cell starts at x 72, y 8.
    const int x0 = (glyph.byte % cells_per_row) * glyph_width;
    const int y0 = (glyph.byte / cells_per_row) * glyph_height;
    for (int y = 0; y < glyph_height; ++y) {
      for (int x = 0; x < glyph_width; ++x) {
        if (glyph.ink[y][x]) {
          sheet[static_cast<size_t>((y0 + y) * picture_width + x0 + x)] =
              ink_colour;
        }
      }
    }
  }
  return sheet;
}

}  // namespace tools
