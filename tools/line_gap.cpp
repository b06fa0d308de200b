/*
 * Compares the lowest pixel row of each text line with the top row of the next, page by page. The
 * pixels are not drawn anywhere: ink works out from a pixel column which glyph of the line covers
 * it and asks that glyph's bitmap. checked_pair then drops the pairs that are meant to join, and
 * what remains is recorded once per pair of glyphs.
 */
#include "tools/line_gap.h"

#include <array>
#include <cstdio>

#include "tools/issue.h"
#include "tools/mazovia.h"

namespace tools {
namespace {

using GlyphTable = std::array<const Glyph*, 256>;
using Line = std::vector<uint8_t>;

bool checked_pair(uint8_t above, uint8_t below) {
  if (!is_graphic(above) && !is_graphic(below)) return true;
  return is_polish_letter(above) || is_polish_letter(below);
}

bool ink(const GlyphTable& table, const Line& line, int x, int row) {
  // This must come before the division: -1 / glyph_width is 0, which would pick the first glyph
  // with a negative column.
  if (x < 0) return false;
  const size_t k = static_cast<size_t>(x / glyph_width);
  if (k >= line.size()) return false;
  const Glyph* glyph = table[line[k]];
  return glyph != nullptr && glyph->ink[row][x % glyph_width];
}

std::vector<Line> lines_of(const std::vector<uint8_t>& page) {
  // Starts with one line so that back() is valid from the first byte. Empty lines keep their
  // place, which keeps the line numbers right.
  std::vector<Line> lines(1);
  for (const uint8_t b : page) {
    if (b == page_end) break;
    if (b == line_end) {
      lines.emplace_back();
    } else {
      lines.back().push_back(b);
    }
  }
  return lines;
}

std::string quoted(uint8_t b) {
  const char32_t c = unicode_from_mazovia(b);
  // A byte without a glyph gives 0, so it is shown by its code, as is the space.
  if (c > U' ') {
    std::string out = "'";
    append_utf8(out, c);
    return out + "'";
  }
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", b);
  return std::string("byte ") + code;
}

}  // namespace

std::vector<LineTouch> find_line_touches(
    const std::vector<Glyph>& glyphs, const std::vector<uint8_t>& text_block) {
  GlyphTable table{};
  // The table points into `glyphs`, which must stay unchanged during the search. Bytes without a
  // glyph stay null and have no ink.
  for (const Glyph& g : glyphs) table[g.byte] = &g;
  constexpr int bottom = glyph_height - 1;
  std::vector<LineTouch> touches;
  for (int p = 0;; ++p) {
    const std::vector<uint8_t> page = page_of_block(text_block, p);
    if (page.empty()) break;
    const std::vector<Line> lines = lines_of(page);
    for (size_t l = 0; l + 1 < lines.size(); ++l) {
      const Line& upper = lines[l];
      const Line& lower = lines[l + 1];
      for (int x = 0; x < static_cast<int>(upper.size()) * glyph_width; ++x) {
        if (!ink(table, upper, x, bottom)) continue;
        // At a glyph's edge this reaches the neighbour below: with cells 6 wide, x = 5 looks at 4
        // and 5 in glyph 0 and at 6 in glyph 1.
        for (int below_x = x - 1; below_x <= x + 1; ++below_x) {
          if (!ink(table, lower, below_x, 0)) continue;
          const int k_above = x / glyph_width;
          const int k_below = below_x / glyph_width;
          const uint8_t a = upper[static_cast<size_t>(k_above)];
          const uint8_t b = lower[static_cast<size_t>(k_below)];
          if (!checked_pair(a, b)) continue;
          const LineTouch touch{
              p, static_cast<int>(l) + 1, k_above + 1, k_below + 1, a, b};
          // Comparing with the last entry is enough: as x rises, a glyph meets its left neighbour
          // below, then the one straight below, then the right one, so repeats of a pair follow
          // one another.
          const bool repeated =
              !touches.empty() && touches.back().page == p &&
              touches.back().line == touch.line &&
              touches.back().column_above == touch.column_above &&
              touches.back().column_below == touch.column_below;
          if (!repeated) touches.push_back(touch);
        }
      }
    }
  }
  return touches;
}

std::string describe_touch(const LineTouch& t) {
  return "page " + std::to_string(t.page) + ", line " + std::to_string(t.line) +
         ", column " + std::to_string(t.column_above) + ": " + quoted(t.above) +
         " touches " + quoted(t.below) + " below it (line " +
         std::to_string(t.line + 1) + ", column " +
         std::to_string(t.column_below) + ")";
}

}  // namespace tools
