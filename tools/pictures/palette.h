// The magazine's palette, shared by the font sheet and the background
// picture, and the indices the pictures draw with.
#pragma once

#include <cstdint>

#include "tools/iff_pbm.h"

namespace pictures {

// Fixed roles the program relies on.
inline constexpr uint8_t paper = 53;        // text panel and glyph background
inline constexpr uint8_t ink = 9;           // glyph ink
inline constexpr uint8_t cursor_dark = 80;  // cursor gradient: 80, 83, 85, 87
inline constexpr uint8_t cursor_light = 87;

// Ramps of the background picture, darkest first.
struct Ramp {
  uint8_t first;
  uint8_t count;
  constexpr uint8_t at(int i) const {
    return static_cast<uint8_t>(first + (i < 0        ? 0
                                         : i >= count ? count - 1
                                                      : i));
  }
};
inline constexpr Ramp sky{16, 32};     // masthead: night blue to dusk violet
inline constexpr Ramp gold{96, 32};    // logo face: bronze to pale gold
inline constexpr Ramp steel{128, 16};  // frame and buttons
inline constexpr Ramp slate{144, 16};  // body of the screen behind the frame
inline constexpr Ramp dusk{176, 16};   // shadows of the logo
inline constexpr Ramp ember{192, 16};  // stars and the badge's glow

tools::Palette magazine_palette();

}  // namespace pictures
