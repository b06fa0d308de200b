#include "platform/host/screen_image.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

// Whether two byte ranges are equal, 32 bytes a step. The watch compares the
// whole screen at every retrace, and a byte-wise compare (WebAssembly's C
// library has no other) made that most of what a page being read costs.
bool same_bytes(const uint8_t* a, const uint8_t* b, std::size_t count) {
  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    uint64_t x[4];
    uint64_t y[4];
    std::memcpy(x, a + i, sizeof x);
    std::memcpy(y, b + i, sizeof y);
    if (((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3])) != 0)
      return false;
  }
  for (; i < count; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

Palette expand_palette(DacEntries dac) {
  Palette palette;
  for (int e = 0; e < 256; ++e) {
    for (int c = 0; c < 3; ++c) palette[e][c] = expand_dac(dac[e * 3 + c]);
  }
  return palette;
}

void to_rgb(ScreenPixels pixels, DacEntries dac, RgbImage& image) {
  const Palette palette = expand_palette(dac);
  uint8_t* out = image.data();
  for (const uint8_t index : pixels)
    out = std::copy_n(palette[index].data(), 3, out);
}

void to_argb(ScreenPixels pixels, DacEntries dac, uint32_t* argb) {
  const Palette palette = expand_palette(dac);
  uint32_t colours[256];
  for (int e = 0; e < 256; ++e) {
    colours[e] = 0xFF000000u | uint32_t{palette[e][0]} << 16 |
                 uint32_t{palette[e][1]} << 8 | palette[e][2];
  }
  for (int i = 0; i < screen_pixels; ++i) argb[i] = colours[pixels[i]];
}

void to_rgba(ScreenPixels pixels, DacEntries dac, uint8_t* rgba) {
  const Palette palette = expand_palette(dac);
  for (const uint8_t index : pixels) {
    rgba = std::copy_n(palette[index].data(), 3, rgba);
    *rgba++ = 0xFF;
  }
}

bool ScreenWatch::take(ScreenPixels pixels, DacEntries dac) {
  if (taken_ &&
      same_bytes(pixels.data(), shown_pixels_.data(), pixels.size()) &&
      same_bytes(dac.data(), shown_dac_.data(), dac.size()))
    return false;
  std::copy(pixels.begin(), pixels.end(), shown_pixels_.begin());
  std::copy(dac.begin(), dac.end(), shown_dac_.begin());
  taken_ = true;
  return true;
}

}  // namespace host
