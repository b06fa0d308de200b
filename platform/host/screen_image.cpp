#include "platform/host/screen_image.h"

namespace host {

void to_rgb(std::span<const uint8_t, screen_pixels> pixels,
            std::span<const uint8_t, 768> dac, RgbImage& image) {
  for (int i = 0; i < screen_pixels; ++i) {
    const int entry = pixels[i] * 3;
    for (int c = 0; c < 3; ++c) image[i * 3 + c] = expand_dac(dac[entry + c]);
  }
}

void to_argb(std::span<const uint8_t, screen_pixels> pixels,
             std::span<const uint8_t, 768> dac, uint32_t* argb) {
  uint32_t colours[256];
  for (int e = 0; e < 256; ++e) {
    colours[e] = 0xFF000000u | (uint32_t{expand_dac(dac[e * 3])} << 16) |
                 (uint32_t{expand_dac(dac[e * 3 + 1])} << 8) |
                 expand_dac(dac[e * 3 + 2]);
  }
  for (int i = 0; i < screen_pixels; ++i) argb[i] = colours[pixels[i]];
}

}  // namespace host
