// The screen as the monitor shows it: video memory through the DAC palette,
// and the watch on both that tells a host when there is a new picture.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace host {

inline constexpr int screen_width = 320;
inline constexpr int screen_height = 200;
inline constexpr int screen_pixels = screen_width * screen_height;

using ScreenPixels = std::span<const uint8_t, screen_pixels>;
using DacEntries = std::span<const uint8_t, 768>;

// 8-bit red, green, blue per pixel, row by row.
using RgbImage = std::array<uint8_t, screen_pixels * 3>;

// A DAC value of 6 bits widened to 8, so 0 stays 0 and 63 becomes 255.
constexpr uint8_t expand_dac(uint8_t six_bits) {
  const uint8_t v = six_bits & 0x3F;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// The 256 entries of the DAC, each widened to 8-bit red, green, blue.
using Palette = std::array<std::array<uint8_t, 3>, 256>;
Palette expand_palette(DacEntries dac);

// `pixels`: the 64,000 palette indices of mode 13h; `dac`: 256 entries of
// 6-bit red, green and blue.
void to_rgb(ScreenPixels pixels, DacEntries dac, RgbImage& image);
// The same into 32-bit 0xAARRGGBB pixels (for the window's texture).
void to_argb(ScreenPixels pixels, DacEntries dac, uint32_t* argb);
// The same as red, green, blue and opaque alpha bytes (for a canvas).
void to_rgba(ScreenPixels pixels, DacEntries dac, uint8_t* rgba);

// What a host last showed: `take` keeps video memory and the palette and
// says whether either changed since the last take (the first always has).
class ScreenWatch {
 public:
  bool take(ScreenPixels pixels, DacEntries dac);
  ScreenPixels pixels() const { return shown_pixels_; }
  DacEntries dac() const { return shown_dac_; }

 private:
  bool taken_ = false;
  std::array<uint8_t, screen_pixels> shown_pixels_{};
  std::array<uint8_t, 768> shown_dac_{};
};

}  // namespace host
