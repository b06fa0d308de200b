// The page renderer on texts made here and on the magazine's own pages.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/content.h"
#include "display/display.h"
#include "display/navigation.h"
#include "display/page_renderer.h"
#include "tests/display/display_fixture.h"

namespace display_test {
namespace {

using Bytes = std::vector<uint8_t>;

class PageRendererTest : public DisplayTest {
 protected:
  Bytes render(const std::string& page) {
    const Bytes source(page.begin(), page.end());
    display::render_text(place(source), static_cast<uint16_t>(source.size()), 0);
    return image(text());
  }
  // The 6 x 8 pixels of a cell of the font sheet, or of a text buffer spot.
  static Bytes cell(const Bytes& img, uint32_t offset) {
    Bytes out;
    for (uint32_t row = 0; row < 8; ++row)
      for (uint32_t x = 0; x < 6; ++x) out.push_back(img[offset + row * 320 + x]);
    return out;
  }
  Bytes font = decoded_font_sheet();
  Bytes font_cell(uint8_t b) { return cell(font, display::glyph_cell_offset(b)); }
};

TEST_F(PageRendererTest, PageOfOnlyItsEndIsPlainPaper) {
  EXPECT_EQ(render("\r"), Bytes(64000, 0x35));
}

TEST_F(PageRendererTest, GlyphsLandAtTheirLineAndColumn) {
  const Bytes img = render("A\n\nBC\r");
  EXPECT_EQ(cell(img, 0), font_cell('A'));
  // Line 1 stays plain paper.
  for (uint32_t i = 2560; i < 5120; ++i) ASSERT_EQ(img[i], 0x35);
  EXPECT_EQ(cell(img, 2 * 2560), font_cell('B'));
  EXPECT_EQ(cell(img, 2 * 2560 + 6), font_cell('C'));
  EXPECT_EQ(display::pen_position.text_x, 0);
  EXPECT_EQ(display::pen_position.text_line, 0);
}

TEST_F(PageRendererTest, FortyFifthGlyphFallsOutsideTheTextWindow) {
  const Bytes img = render(std::string(44, 'x') + "#\r");
  EXPECT_EQ(cell(img, 264), font_cell('#'));
  EXPECT_EQ(cell(img, 43 * 6), font_cell('x'));
}

TEST_F(PageRendererTest, CellsOfEveryRowOfTheSheet) {
  // 0x35 is an ordinary character although it is also the paper colour;
  // 0xFF is the last used cell, row 4 column 43.
  EXPECT_EQ(display::glyph_cell_offset(0x35), 2560);
  EXPECT_EQ(display::glyph_cell_offset(0xFF), 4 * 2560 + 43 * 6);
  const std::string text{'\x35', static_cast<char>(0xFF), static_cast<char>(0xB3), '\r'};
  const Bytes img = render(text);
  EXPECT_EQ(cell(img, 0), font_cell(0x35));
  EXPECT_EQ(cell(img, 6), font_cell(0xFF));
  EXPECT_EQ(cell(img, 12), font_cell(0xB3));
}

TEST_F(PageRendererTest, GlyphsBeyondTheImageAreLeftOut) {
  // A 54th glyph of a line would cross the right edge, a 26th line the
  // bottom: neither is drawn, and nothing wraps.
  std::string text(53, ' ');
  text += "##\n";
  for (int line = 1; line < 26; ++line) text += "\n";
  text += "#\r";
  const Bytes img = render(text);
  for (uint32_t row = 0; row < 8; ++row)
    for (uint32_t x = 318; x < 320; ++x) ASSERT_EQ(img[row * 320 + x], 0x35);
  for (uint32_t i = 8 * 320; i < 64000; ++i) ASSERT_EQ(img[i], 0x35) << i;
}

TEST_F(PageRendererTest, EveryPageOfTheIssueRendersTheSameTwice) {
  for (uint16_t page = 0; page < content::page_count; ++page) {
    display::page_variables.current_page = page;
    display::render_page();
    const Bytes first = image(text());
    display::render_page();
    ASSERT_EQ(image(text()), first) << "page " << page;
    // Nothing is drawn outside the 17 lines and the 45th column.
    for (uint32_t y = 136; y < 200; ++y)
      for (uint32_t x = 0; x < 320; ++x) ASSERT_EQ(first[y * 320 + x], 0x35);
  }
}

}  // namespace
}  // namespace display_test
