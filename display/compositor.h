// Composing frames with the cursor, the retrace wait and the page reveal.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"

namespace display {

// Parameters of blit_sprite, filled anew before each use.
struct SpriteBlit {
  uint16_t x = 0;
  uint16_t y = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  platform::FarPtr
      source{};  // width x height bytes, row by row; 0 is transparent
  platform::FarPtr destination{};  // a screen buffer
};
extern SpriteBlit sprite_blit;

void blit_sprite();

}  // namespace display
