#include "tools/pictures/palette.h"

namespace pictures {
namespace {

struct Rgb {
  int r, g, b;
};

void put(tools::Palette& p, int index, Rgb c) {
  p[index * 3] = static_cast<uint8_t>(c.r);
  p[index * 3 + 1] = static_cast<uint8_t>(c.g);
  p[index * 3 + 2] = static_cast<uint8_t>(c.b);
}

// A ramp through the given stops, evenly spaced, in integer steps.
void ramp(tools::Palette& p, Ramp r, std::initializer_list<Rgb> stops) {
  const int segments = static_cast<int>(stops.size()) - 1;
  const Rgb* s = stops.begin();
  for (int i = 0; i < r.count; ++i) {
    const int pos = i * segments * 256 / (r.count - 1);  // 8.8 fixed point
    const int k = pos / 256 < segments ? pos / 256 : segments - 1;
    const int f = pos - k * 256;
    const auto mix = [&](int a, int b) { return a + (b - a) * f / 256; };
    put(p, r.first + i,
        {mix(s[k].r, s[k + 1].r), mix(s[k].g, s[k + 1].g),
         mix(s[k].b, s[k + 1].b)});
  }
}

}  // namespace

tools::Palette magazine_palette() {
  tools::Palette p{};
  // Unused entries hold a neutral grey scale, so nothing is accidentally
  // black on black.
  for (int i = 0; i < 256; ++i) put(p, i, {i, i, i});
  // Entries 1-15: the PC's text colours, for any later use.
  const Rgb text_colours[16] = {
      {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
      {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
      {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
      {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  for (int i = 0; i < 16; ++i) put(p, i, text_colours[i]);

  put(p, ink, {30, 22, 58});       // deep indigo ink
  put(p, paper, {238, 230, 206});  // warm paper

  ramp(p, sky, {{4, 6, 26}, {18, 20, 70}, {58, 26, 96}, {128, 48, 110}});
  ramp(p, gold, {{58, 26, 4}, {150, 88, 16}, {232, 176, 48}, {255, 246, 196}});
  ramp(p, steel,
       {{14, 16, 30}, {70, 82, 112}, {150, 164, 196}, {228, 234, 246}});
  ramp(p, slate, {{8, 12, 24}, {24, 34, 56}, {44, 60, 90}});
  ramp(p, dusk, {{6, 2, 14}, {34, 12, 48}, {84, 34, 96}});
  ramp(p, ember, {{90, 30, 20}, {220, 120, 40}, {255, 240, 190}});

  // The cursor: dark outline to bright core, red through orange to yellow,
  // the steps between filled in.
  const Rgb cursor[8] = {{64, 4, 12},    {110, 12, 22},  {160, 22, 30},
                         {204, 40, 36},  {236, 86, 40},  {252, 132, 48},
                         {255, 184, 72}, {255, 232, 120}};
  for (int i = 0; i < 8; ++i) put(p, cursor_dark + i, cursor[i]);
  return p;
}

}  // namespace pictures
