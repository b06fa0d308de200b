// The two pictures and the cursor as the build compiled them in: the IFF
// layout, the row-by-row ByteRun1 body, the font sheet's cells, the
// background's fixed regions and the palette's contrasts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <span>
#include <string>

#include "content/cursor.h"
#include "content/embedded.h"
#include "tools/byterun1.h"
#include "tools/cpp_array.h"
#include "tools/font_sheet.h"
#include "tools/iff_pbm.h"
#include "tools/mazovia.h"
#include "tools/pictures/background.h"
#include "tools/pictures/palette.h"

namespace {

namespace embedded = content::embedded;

std::vector<uint8_t> file_at(uint16_t offset, uint16_t size) {
  return {embedded::image_bytes + offset, embedded::image_bytes + offset + size};
}
std::vector<uint8_t> font_file() {
  return file_at(embedded::font_sheet_offset, embedded::font_sheet_size);
}
std::vector<uint8_t> background_file() {
  return file_at(embedded::background_offset, embedded::background_size);
}

uint32_t be32(const std::vector<uint8_t>& f, size_t at) {
  return (uint32_t{f[at]} << 24) | (uint32_t{f[at + 1]} << 16) | (uint32_t{f[at + 2]} << 8) |
         f[at + 3];
}
uint16_t be16(const std::vector<uint8_t>& f, size_t at) {
  return static_cast<uint16_t>((f[at] << 8) | f[at + 1]);
}
std::string id_at(const std::vector<uint8_t>& f, size_t at) {
  return std::string(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(at) + 4);
}

tools::Picture decoded(const std::vector<uint8_t>& file) {
  tools::Picture p;
  EXPECT_TRUE(tools::read_pbm(file, p));
  return p;
}

// Walks ByteRun1 packets of `rows` rows of `width` bytes, failing where a
// packet crosses a row's end; returns the pixels and the bytes consumed.
std::vector<uint8_t> unpack_rows(std::span<const uint8_t> data, int width, int rows,
                                 size_t& consumed) {
  std::vector<uint8_t> out;
  size_t at = 0;
  for (int y = 0; y < rows; ++y) {
    const size_t row_end = out.size() + static_cast<size_t>(width);
    while (out.size() < row_end) {
      EXPECT_LT(at, data.size()) << "data end in row " << y;
      if (at >= data.size()) return out;
      const auto c = static_cast<int8_t>(data[at++]);
      size_t n = 0;
      if (c >= 0) {
        n = static_cast<size_t>(c) + 1;
        out.insert(out.end(), data.begin() + static_cast<long>(at),
                   data.begin() + static_cast<long>(at + n));
        at += n;
      } else if (c != -128) {
        n = static_cast<size_t>(1 - c);
        out.insert(out.end(), n, data[at++]);
      }
      EXPECT_LE(out.size(), row_end) << "a packet crosses the end of row " << y;
    }
  }
  consumed = at;
  return out;
}

struct FileCase {
  const char* name;
  std::vector<uint8_t> (*file)();
  uint16_t transparent;
};
const FileCase files[] = {{"FontSheet", font_file, 53}, {"Background", background_file, 0}};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class PictureFile : public testing::TestWithParam<FileCase> {};

TEST_P(PictureFile, ChunksStandAtTheirOffsets) {
  const std::vector<uint8_t> f = GetParam().file();
  ASSERT_GT(f.size(), 1200u);
  EXPECT_EQ(id_at(f, 0), "FORM");
  EXPECT_EQ(be32(f, 4), f.size() - 8);
  EXPECT_EQ(id_at(f, 8), "PBM ");
  const struct {
    size_t offset;
    const char* id;
    uint32_t length;
  } fixed[] = {{12, "BMHD", 20}, {40, "CMAP", 768}, {816, "DPPS", 110}};
  for (const auto& c : fixed) {
    EXPECT_EQ(id_at(f, c.offset), c.id);
    EXPECT_EQ(be32(f, c.offset + 4), c.length) << c.id;
  }
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(id_at(f, 934 + 16 * i), "CRNG") << i;
    EXPECT_EQ(be32(f, 934 + 16 * i + 4), 8u) << i;
  }
  EXPECT_EQ(id_at(f, 1190), "TINY");
  const uint32_t tiny = be32(f, 1194);
  const size_t body = 1190 + 8 + tiny + (tiny & 1);
  EXPECT_EQ(id_at(f, body), "BODY");
  const uint32_t body_length = be32(f, body + 4);
  EXPECT_EQ(body + 8 + body_length + (body_length & 1), f.size());
  if (tiny & 1) {
    EXPECT_EQ(f[1198 + tiny], 0);
  }
  if (body_length & 1) {
    EXPECT_EQ(f.back(), 0);
  }
}

TEST_P(PictureFile, HeaderHoldsTheListedValues) {
  const std::vector<uint8_t> f = GetParam().file();
  const size_t h = 20;  // BMHD data
  EXPECT_EQ(be16(f, h + 0), 320);
  EXPECT_EQ(be16(f, h + 2), 200);
  EXPECT_EQ(be16(f, h + 4), 0);
  EXPECT_EQ(be16(f, h + 6), 0);
  EXPECT_EQ(f[h + 8], 8);   // planes
  EXPECT_EQ(f[h + 9], 0);   // masking
  EXPECT_EQ(f[h + 10], 1);  // ByteRun1
  EXPECT_EQ(f[h + 11], 0);
  EXPECT_EQ(be16(f, h + 12), GetParam().transparent);
  EXPECT_EQ(f[h + 14], 5);
  EXPECT_EQ(f[h + 15], 6);
  EXPECT_EQ(be16(f, h + 16), 320);
  EXPECT_EQ(be16(f, h + 18), 200);
}

TEST_P(PictureFile, BodyIsPackedRowByRowAndRoundTrips) {
  const std::vector<uint8_t> f = GetParam().file();
  const int body = tools::find_chunk(f, "BODY");
  ASSERT_GT(body, 0);
  const uint32_t length = be32(f, static_cast<size_t>(body) + 4);
  const auto data = std::span(f).subspan(static_cast<size_t>(body) + 8, length);
  size_t consumed = 0;
  const std::vector<uint8_t> pixels = unpack_rows(data, 320, 200, consumed);
  ASSERT_EQ(pixels.size(), 64000u);
  EXPECT_EQ(consumed, length);  // the data give exactly 64,000 bytes
  // A standard decoder that stops at 64,000 gives the same pixels.
  EXPECT_EQ(tools::unpack_byterun1(data, 64000), pixels);
  // Each row packed again by our packer comes back unchanged.
  for (int y = 0; y < 200; ++y) {
    const auto row = std::span(pixels).subspan(static_cast<size_t>(y) * 320, 320);
    std::vector<uint8_t> packed;
    tools::pack_byterun1(row, packed);
    const auto back = tools::unpack_byterun1(packed, 320);
    ASSERT_TRUE(std::equal(back.begin(), back.end(), row.begin())) << "row " << y;
  }
}

TEST_P(PictureFile, ThumbnailIsTheShrunkenPicture) {
  const std::vector<uint8_t> f = GetParam().file();
  const uint32_t length = be32(f, 1194);
  EXPECT_EQ(be16(f, 1198), 80);
  EXPECT_EQ(be16(f, 1200), 50);
  size_t consumed = 0;
  const auto thumb = unpack_rows(std::span(f).subspan(1202, length - 4), 80, 50, consumed);
  EXPECT_EQ(consumed, length - 4);
  EXPECT_EQ(thumb, tools::thumbnail(decoded(f).pixels));
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureFile, testing::ValuesIn(files),
                         [](const auto& param_info) { return param_info.param.name; });

TEST(Pictures, BlockHoldsCursorThenFontSheetThenBackground) {
  EXPECT_TRUE(std::equal(pictures::cursor_sprite.begin(), pictures::cursor_sprite.end(),
                         embedded::image_bytes));
  EXPECT_EQ(embedded::font_sheet_offset, 100);
  EXPECT_EQ(embedded::background_offset, embedded::font_sheet_offset + embedded::font_sheet_size);
  EXPECT_EQ(embedded::image_size, embedded::background_offset + embedded::background_size);
  EXPECT_EQ(decoded(font_file()).palette, decoded(background_file()).palette);
}

TEST(FontSheet, IsDrawnFromItsSourceWithAGlyphInExactlyTheListedCells) {
  std::string source;
  ASSERT_TRUE(tools::read_file(DM_GLYPHS_TXT, source));
  std::vector<tools::Glyph> glyphs;
  std::string error;
  ASSERT_TRUE(tools::parse_glyphs(source, glyphs, error)) << error;
  EXPECT_EQ(glyphs.size(), 157u);
  const std::vector<uint8_t> sheet = decoded(font_file()).pixels;
  EXPECT_EQ(sheet, tools::draw_font_sheet(glyphs));
  for (size_t i = 0; i < sheet.size(); ++i) {
    ASSERT_TRUE(sheet[i] == 53 || sheet[i] == 9) << "pixel " << i;
    const size_t x = i % 320, y = i / 320;
    if (x >= 318 || y >= 40) {
      ASSERT_EQ(sheet[i], 53) << x << "," << y;
    }
  }
  int with_glyph = 0;
  for (int b = 0; b < 256; ++b) {
    int ink = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 6; ++x) {
        ink += sheet[static_cast<size_t>((b / 53 * 8 + y) * 320 + b % 53 * 6 + x)] == 9;
      }
    }
    EXPECT_EQ(ink > 0, tools::has_glyph(static_cast<uint8_t>(b))) << "byte " << b;
    with_glyph += ink > 0;
  }
  EXPECT_EQ(with_glyph, 157);
}

std::vector<tools::Glyph> source_glyphs() {
  std::string source, error;
  std::vector<tools::Glyph> glyphs;
  EXPECT_TRUE(tools::read_file(DM_GLYPHS_TXT, source));
  EXPECT_TRUE(tools::parse_glyphs(source, glyphs, error)) << error;
  return glyphs;
}

TEST(FontSheet, LettersKeepASpacingColumnAndAllGlyphsDiffer) {
  const auto glyphs = source_glyphs();
  std::set<std::string> shapes;
  for (const tools::Glyph& g : glyphs) {
    std::string shape;
    for (const auto& row : g.ink) {
      for (bool on : row) shape += on ? '#' : '.';
    }
    EXPECT_TRUE(shapes.insert(shape).second)
        << "byte " << int{g.byte} << " looks like another glyph";
    if (g.byte >= 0xB0 && g.byte <= 0xDF) continue;
    // The ogonki of ą and Ą point right into the spacing column, in row 7.
    const char32_t c = tools::unicode_from_mazovia(g.byte);
    const int rows = c == U'ą' || c == U'Ą' ? 7 : 8;
    for (int y = 0; y < rows; ++y) {
      EXPECT_FALSE(g.ink[y][5]) << "byte " << int{g.byte} << " row " << y;
    }
  }
}

const tools::Glyph& glyph_of(const std::vector<tools::Glyph>& glyphs, char32_t c) {
  const auto it = std::find_if(glyphs.begin(), glyphs.end(), [c](const tools::Glyph& g) {
    return tools::unicode_from_mazovia(g.byte) == c;
  });
  EXPECT_NE(it, glyphs.end()) << tools::describe_char(c);
  return it == glyphs.end() ? glyphs.front() : *it;
}

// A letter with an ogonek must not pass for its base letter, nor for a letter
// whose descender comes down on the same side (the ą that read as g).
TEST(FontSheet, LettersWithOgonkiDifferFromTheirBaseAndFromDescenders) {
  const auto glyphs = source_glyphs();
  const auto distance = [&](char32_t a, char32_t b) {
    int differing = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 6; ++x) {
        differing += glyph_of(glyphs, a).ink[y][x] != glyph_of(glyphs, b).ink[y][x];
      }
    }
    return differing;
  };
  const std::pair<char32_t, char32_t> letters[] = {
      {U'ą', U'a'}, {U'Ą', U'A'}, {U'ę', U'e'}, {U'Ę', U'E'}};
  for (const auto& [letter, base] : letters) {
    for (const char32_t other : {base, U'g', U'q', U'p', U'y'}) {
      EXPECT_GE(distance(letter, other), 3)
          << tools::describe_char(letter) << " against " << tools::describe_char(other);
    }
  }
}

// Lines are 8 pixels apart: row 0 of a cell is the gap under the line above,
// and only the marks of the accented capitals reach into it. Every accent and
// dot stands apart from its letter by a blank row, so that Ó never reads as O.
TEST(FontSheet, TopRowIsTheLineGapAndMarksStandApart) {
  const std::u32string marked_capitals = U"ĆŃÓŚŹŻ";
  const std::u32string marked = marked_capitals + U"ćńóśźż";
  const auto row_has_ink = [](const tools::Glyph& g, int y) {
    return std::find(g.ink[y].begin(), g.ink[y].end(), true) != g.ink[y].end();
  };
  for (const tools::Glyph& g : source_glyphs()) {
    if (tools::is_graphic(g.byte)) continue;
    const char32_t c = tools::unicode_from_mazovia(g.byte);
    const bool capital_mark = marked_capitals.find(c) != std::u32string::npos;
    EXPECT_EQ(row_has_ink(g, 0), capital_mark) << tools::describe_char(c);
    if (marked.find(c) == std::u32string::npos) continue;
    int y = 0;
    while (y < 8 && !row_has_ink(g, y)) ++y;
    while (y < 8 && row_has_ink(g, y)) ++y;  // past the mark
    EXPECT_TRUE(y < 7 && row_has_ink(g, y + 1))
        << tools::describe_char(c) << ": one blank row between mark and letter";
  }
}

// Box-drawing pieces reach the cell edges where they have an arm, on the
// centre lines (single: column 2, row 3; double: columns 1 and 3, rows 2 and
// 4), and touch no edge elsewhere, so neighbouring pieces join.
TEST(FontSheet, BoxDrawingPiecesJoinAcrossCells) {
  struct Arms {
    uint8_t byte;
    int up, down, left, right;  // 0 none, 1 single, 2 double
  };
  const Arms pieces[] = {
      {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xB6, 2, 2, 1, 0},
      {0xB7, 0, 2, 1, 0}, {0xB8, 0, 1, 2, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0},
      {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0}, {0xBD, 2, 0, 1, 0}, {0xBE, 1, 0, 2, 0},
      {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1}, {0xC2, 0, 1, 1, 1},
      {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2},
      {0xC7, 2, 2, 0, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2},
      {0xCB, 0, 2, 2, 2}, {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2},
      {0xCF, 1, 0, 2, 2}, {0xD0, 2, 0, 1, 1}, {0xD1, 0, 1, 2, 2}, {0xD2, 0, 2, 1, 1},
      {0xD3, 2, 0, 0, 1}, {0xD4, 1, 0, 0, 2}, {0xD5, 0, 1, 0, 2}, {0xD6, 0, 2, 0, 1},
      {0xD7, 2, 2, 1, 1}, {0xD8, 1, 1, 2, 2}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
  };
  const auto glyphs = source_glyphs();
  const auto expect_edge = [](const tools::Glyph& g, int arm, bool vertical, int edge,
                              const char* side) {
    // The pixels of one edge: along a row for up/down, a column otherwise.
    const int length = vertical ? 6 : 8;
    std::string got, want;
    for (int i = 0; i < length; ++i) {
      got += (vertical ? g.ink[edge][i] : g.ink[i][edge]) ? '#' : '.';
      const bool on = vertical ? (arm == 1 ? i == 2 : arm == 2 && (i == 1 || i == 3))
                               : (arm == 1 ? i == 3 : arm == 2 && (i == 2 || i == 4));
      want += on ? '#' : '.';
    }
    EXPECT_EQ(got, want) << "byte " << int{g.byte} << " " << side << " edge";
  };
  for (const Arms& a : pieces) {
    const tools::Glyph* g = nullptr;
    for (const auto& candidate : glyphs) {
      if (candidate.byte == a.byte) g = &candidate;
    }
    ASSERT_NE(g, nullptr);
    expect_edge(*g, a.up, true, 0, "top");
    expect_edge(*g, a.down, true, 7, "bottom");
    expect_edge(*g, a.left, false, 0, "left");
    expect_edge(*g, a.right, false, 5, "right");
  }
}

TEST(Background, PanelAndMarginArePaperAndButtonsEncloseTheArrowFields) {
  const std::vector<uint8_t> px = decoded(background_file()).pixels;
  const auto at = [&](int x, int y) { return px[static_cast<size_t>(y * 320 + x)]; };
  for (int y = 56; y <= 196; ++y) {
    for (int x = 37; x <= 306; ++x) ASSERT_EQ(at(x, y), 53) << x << "," << y;
  }
  for (const pictures::Box b : {pictures::up_button, pictures::down_button}) {
    const uint8_t rim = at(b.x0, b.y0);
    std::set<uint8_t> inside;
    for (int y = b.y0; y <= b.y1; ++y) {
      for (int x = b.x0; x <= b.x1; ++x) {
        const bool edge = x == b.x0 || x == b.x1 || y == b.y0 || y == b.y1;
        if (edge) {
          EXPECT_EQ(at(x, y), rim) << x << "," << y;
        } else {
          inside.insert(at(x, y));
        }
      }
    }
    EXPECT_EQ(inside.count(rim), 0u);
    EXPECT_EQ(inside.count(53), 0u);
    EXPECT_GT(inside.size(), 4u);  // a face and an arrow, not a flat box
  }
  // The fields the navigation tests lie inside the buttons.
  EXPECT_EQ(pictures::up_button.x0 + 1, 2);
  EXPECT_EQ(pictures::up_button.y0 + 1, 78);
  EXPECT_EQ(pictures::up_button.y1 - 1, 110);
  EXPECT_EQ(pictures::down_button.y0 + 1, 138);
  EXPECT_EQ(pictures::down_button.y1 - 1, 170);
  EXPECT_EQ(pictures::down_button.x1 - 1, 21);
}

// content/pictures/background.png is what the painter makes of the font, in
// the magazine's palette (as the VGA sees it: the picture build may drop the
// low two bits of a palette byte).
TEST(Background, IsWhatThePainterMakes) {
  const auto glyphs = source_glyphs();
  const tools::Picture built = decoded(background_file());
  EXPECT_EQ(pictures::draw_background(glyphs), built.pixels)
      << "content/pictures/background.png is not what the painter makes: build "
         "dm_default_content";
  const tools::Palette palette = pictures::magazine_palette();
  for (size_t i = 0; i < palette.size(); ++i) {
    EXPECT_EQ(built.palette[i] >> 2, palette[i] >> 2) << "palette byte " << i;
  }
}

double luminance(const tools::Palette& p, int i) {
  const auto channel = [](uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(p[i * 3]) + 0.7152 * channel(p[i * 3 + 1]) +
         0.0722 * channel(p[i * 3 + 2]);
}

double contrast(const tools::Palette& p, int a, int b) {
  const double la = luminance(p, a), lb = luminance(p, b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(Palette, InkOnPaperHasAContrastOfAtLeastSevenToOne) {
  const tools::Palette p = decoded(background_file()).palette;
  EXPECT_GE(contrast(p, 53, 9), 7.0);
}

// Wherever the cursor can go (rows 56 and below), some part of its gradient
// stands out from what lies beneath.
TEST(Palette, CursorShowsOnEveryColourBelowTheMasthead) {
  const tools::Picture bg = decoded(background_file());
  std::set<uint8_t> beneath;
  for (size_t i = 56 * 320; i < bg.pixels.size(); ++i) beneath.insert(bg.pixels[i]);
  for (uint8_t c : beneath) {
    double best = 0;
    for (int cursor : {80, 83, 85, 87}) best = std::max(best, contrast(bg.palette, c, cursor));
    EXPECT_GE(best, 3.0) << "colour " << int{c};
  }
  EXPECT_GE(contrast(bg.palette, 53, 80), 4.5);  // the outline on the paper
}

}  // namespace
