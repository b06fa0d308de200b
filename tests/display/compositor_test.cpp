// Frames with the cursor, the retrace wait and the page reveal.
#include <vector>

#include <gtest/gtest.h>

#include "content/content.h"
#include "display/compositor.h"
#include "display/display.h"
#include "display/navigation.h"
#include "display/page_renderer.h"
#include "tests/display/display_fixture.h"

namespace display_test {
namespace {

using Bytes = std::vector<uint8_t>;

// The cursor sprite is copied once for each test as 100 bytes, 10 rows of 10 pixels, and serves as
// the reference. This works in a member initialiser because the DisplayTest base, with its
// machine, is already constructed by then.
class CompositorTest : public DisplayTest {
 protected:
  Bytes cursor = bytes(content::cursor_sprite(), 100);
};

TEST_F(CompositorTest, CursorInTheCornerCoversItsTenByTenPixelsOnly) {
  const platform::FarPtr target = marked_buffer(0x11);
  display::sprite_blit = {310, 190, 10, 10, content::cursor_sprite(), target};
  display::blit_sprite();
  const Bytes after = bytes(target, 65536);
  for (uint32_t y = 0; y < 200; ++y) {
    for (uint32_t x = 0; x < 320; ++x) {
      const bool inside = x >= 310 && y >= 190;
      // Sprite pixels are stored row by row: screen pixel (312, 191) is sprite row 1, column 2, so
      // byte 12.
      const uint8_t sprite = inside ? cursor[(y - 190) * 10 + (x - 310)] : 0;
      // Sprite value 0 is transparent, so the marker must still show through there.
      const uint8_t expected = sprite != 0 ? sprite : 0x11;
      ASSERT_EQ(after[y * 320 + x], expected) << x << "," << y;
    }
  }
  // The image ends at 320 * 200 = 64000; the other 1536 bytes of the block catch a blit that runs
  // past the bottom row.
  for (uint32_t i = 64000; i < 65536; ++i) ASSERT_EQ(after[i], 0x11);
}

TEST_F(CompositorTest, CursorPastTheRightOrBottomEdgeIsCutThere) {
  struct Place {
    uint16_t x, y;
  };
  // From (319, 199) a single pixel is left. At (320, 50) an uncut blit would come out at the left
  // edge of row 51, and at 65535 a 16-bit sum would wrap round to 0 and draw in the top left
  // corner.
  for (const Place at : {Place{315, 100}, Place{100, 195}, Place{317, 198}, Place{319, 199},
                         Place{320, 50}, Place{50, 200}, Place{65535, 65535}}) {
    SCOPED_TRACE(testing::Message() << "cursor at " << at.x << "," << at.y);
    // The same block comes back each round, refilled, so no pixel of the previous place remains.
    const platform::FarPtr target = marked_buffer(0x11);
    display::sprite_blit = {at.x, at.y, 10, 10, content::cursor_sprite(), target};
    display::blit_sprite();
    Bytes expected(65536, 0x11);
    for (uint32_t row = 0; row < 10; ++row)
      for (uint32_t column = 0; column < 10; ++column) {
        // The sums are 32 bits wide, so 65535 + 1 stays 65536 and fails the bounds test below
        // instead of wrapping.
        const uint32_t x = at.x + column, y = at.y + row;
        const uint8_t pixel = cursor[row * 10 + column];
        if (pixel != 0 && x < 320 && y < 200) expected[y * 320 + x] = pixel;
      }
    ASSERT_EQ(bytes(target, 65536), expected);
  }
}

TEST_F(CompositorTest, PresentedFrameIsBackgroundAndCursorAndLeavesTheFontSheet) {
  display::load_picture_with_palette(content::background_picture(),
                                     content::background_picture_size(), background());
  pc->set_mouse_position(100, 120);
  const uint64_t frames_before = pc->frames();
  display::present_frame();
  EXPECT_EQ(pc->frames(), frames_before + 1);
  Bytes expected = image(background());
  for (uint32_t y = 0; y < 10; ++y)
    for (uint32_t x = 0; x < 10; ++x)
      if (cursor[y * 10 + x] != 0) expected[(120 + y) * 320 + 100 + x] = cursor[y * 10 + x];
  EXPECT_EQ(vram(), expected);
  // The frame is put together in the compose buffer, which also holds the font sheet, so
  // presenting has to leave the sheet decoded there again.
  EXPECT_EQ(image(compose()), decoded_font_sheet());
}

TEST_F(CompositorTest, RevealShowsOneBandMoreEachFrame) {
  display::page_variables.current_page = 0;
  display::render_page();
  pc->set_mouse_position(5, 60);  // out of the text window
  const Bytes page = image(text());
  std::vector<Bytes> screens;
  pc.on_frame([&](uint64_t) { screens.push_back(vram()); });
  const uint64_t frames_before = pc->frames();
  display::show_page();
  // The text window is 136 rows high and a band is 8 rows: 136 / 8 = 17 frames.
  EXPECT_EQ(pc->frames(), frames_before + 17);
  // Each snapshot is taken at a retrace, before that frame's picture arrives, so one more frame is
  // needed to see the 17th band on the screen.
  display::present_frame();
  ASSERT_EQ(screens.size(), 18u);

  // Screen n (the picture on the display at the n-th retrace of the reveal)
  // shows bands 0 to n - 1 of the new page and paper below them: the old
  // page is gone at once. (Screen 0 still shows what was there before.)
  for (size_t n = 1; n < screens.size(); ++n) {
    for (int row = 0; row < 136; ++row) {
      for (int x = 0; x < 264; ++x) {
        // On screen 3, for example, rows 0 to 23 come from the page and rows 24 to 135 are paper,
        // 0x35.
        const uint8_t expected = row < static_cast<int>(n) * 8 ? page[row * 320 + x] : 0x35;
        ASSERT_EQ(screens[n][(59 + row) * 320 + 40 + x], expected)
            << "screen " << n << " row " << row << " x " << x;
      }
    }
  }
}

TEST_F(CompositorTest, RevealingTwiceGivesTheSameScreenAndKeepsTheBackground) {
  pc->set_mouse_position(5, 60);
  display::page_variables.current_page = 3;
  display::render_page();
  display::show_page();
  display::present_frame();
  const Bytes first = vram();
  display::show_page();
  display::present_frame();
  EXPECT_EQ(vram(), first);

  // The picture is decoded afresh into the spare block, so the comparison doesn't depend on a
  // background buffer that the reveals may have changed.
  const platform::FarPtr plain = marked_buffer(0);
  display::load_picture(content::background_picture(), content::background_picture_size(), plain);
  const Bytes picture = image(plain);
  for (uint32_t y = 0; y < 200; ++y) {
    for (uint32_t x = 0; x < 320; ++x) {
      // The window is 264 by 136 pixels from (40, 59), which makes 303 and 194 its last column and
      // row.
      const bool window = x >= 40 && x <= 303 && y >= 59 && y <= 194;
      const bool under_cursor = x >= 5 && x < 15 && y >= 60 && y < 70;
      if (!window && !under_cursor) {
        ASSERT_EQ(first[y * 320 + x], picture[y * 320 + x]) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace display_test
