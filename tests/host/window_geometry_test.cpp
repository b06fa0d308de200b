#include "platform/host/window_geometry.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(WindowGeometry, PictureKeepsFourToThreeAndIsCentred) {
  struct Case {
    int width, height;
    Rect picture;
  };
  const Case cases[] = {
      {960, 720, {0, 0, 960, 720}},        // exactly 4:3
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
      {640, 1000, {0, 260, 640, 480}},     // tall: bars above and below
      {321, 240, {0, 0, 320, 240}},        // odd pixel left over
      {1, 1, {0, 0, 1, 0}},
      {0, 600, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(letterbox(c.width, c.height), c.picture) << c.width << "x" << c.height;
  }
}

TEST(WindowGeometry, ScaleIsCappedToWhatFitsTheDesktop) {
  struct Case {
    int scale, width, height, fitting;
  };
  const Case cases[] = {
      {3, 1920, 1080, 3},   // 960 x 720 fits
      {16, 1920, 1080, 4},  // 5120 x 3840 does not: 1280 x 960 is the largest
      {5, 1920, 1200, 5},   // exactly 1,200 high
      {5, 1600, 1199, 4},   // a line short
      {2, 300, 200, 1},     // smaller than one: never below 1
      {4, 0, 0, 1},         // no desktop size known
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitting_scale(c.scale, c.width, c.height), c.fitting)
        << c.scale << " on " << c.width << "x" << c.height;
  }
}

TEST(WindowGeometry, WindowPointsMapToScreenPixels) {
  const Rect picture = letterbox(1920, 1080);  // 240, 0, 1440 x 1080
  struct Case {
    int x, y;
    uint16_t sx, sy;
  };
  const Case cases[] = {
      {240, 0, 0, 0},  // first pixel
      {244, 5, 0, 0},  // still inside it (4.5 x 5.4 window pixels each)
      {245, 6, 1, 1},       {1679, 1079, 319, 199},  // last pixel
      {100, 500, 0, 92},                             // left bar: nearest edge
      {1900, -20, 319, 0},                           // right bar and above the window
      {960, 540, 160, 100},                          // centre
  };
  for (const Case& c : cases) {
    const ScreenPoint p = window_to_screen(picture, c.x, c.y);
    EXPECT_EQ(p.x, c.sx) << c.x << "," << c.y;
    EXPECT_EQ(p.y, c.sy) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace host
