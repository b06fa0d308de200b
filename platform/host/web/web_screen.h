// The mode 13h screen as the page's canvas takes it: video memory through
// the DAC, 8-bit red, green, blue and opaque alpha per pixel.
#pragma once

#include <array>
#include <cstdint>

#include "platform/host/screen_image.h"
#include "platform/machine/machine.h"

namespace host::web {

class WebScreen {
 public:
  // Converts the screen when video memory or the palette changed since the
  // last conversion; false when nothing changed.
  bool update(const machine::Machine& machine);
  const uint8_t* rgba() const { return rgba_.data(); }

 private:
  ScreenWatch watch_;
  std::array<uint8_t, screen_pixels * 4> rgba_{};
};

}  // namespace host::web
