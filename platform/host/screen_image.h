// The screen as the monitor shows it: video memory through the DAC palette.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace host {

inline constexpr int screen_width = 320;
inline constexpr int screen_height = 200;
inline constexpr int screen_pixels = screen_width * screen_height;

// 8-bit red, green, blue per pixel, row by row.
using RgbImage = std::array<uint8_t, screen_pixels * 3>;

// A DAC value of 6 bits widened to 8, so 0 stays 0 and 63 becomes 255.
constexpr uint8_t expand_dac(uint8_t six_bits) {
  const uint8_t v = six_bits & 0x3F;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// `pixels`: the 64,000 palette indices of mode 13h; `dac`: 256 entries of
// 6-bit red, green and blue.
void to_rgb(std::span<const uint8_t, screen_pixels> pixels,
            std::span<const uint8_t, 768> dac, RgbImage& image);

// The same into 32-bit 0xAARRGGBB pixels (for the window's texture).
void to_argb(std::span<const uint8_t, screen_pixels> pixels,
             std::span<const uint8_t, 768> dac, uint32_t* argb);

}  // namespace host
