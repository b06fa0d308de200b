// The font sheet's text-art source (content/font/glyphs.txt) and the sheet
// it draws: 5 rows of 53 cells of 6 x 8 pixels, ink on paper.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

inline constexpr int glyph_width = 6;
inline constexpr int glyph_height = 8;
inline constexpr int cells_per_row = 53;
inline constexpr int glyph_count = 157;
inline constexpr uint8_t paper_colour = 53;
inline constexpr uint8_t ink_colour = 9;

struct Glyph {
  uint8_t byte = 0;
  std::array<std::array<bool, glyph_width>, glyph_height> ink{};
};

// Reads the source; on a problem returns false with "line N: what" in
// `error`. Every one of the 157 bytes with a glyph must be drawn once, and
// its header must name the byte's character.
bool parse_glyphs(std::string_view text, std::vector<Glyph>& glyphs,
                  std::string& error);

// The 320 x 200 sheet: cell (b / 53, b % 53) of each glyph drawn in ink,
// every other pixel paper.
std::vector<uint8_t> draw_font_sheet(const std::vector<Glyph>& glyphs);

}  // namespace tools
