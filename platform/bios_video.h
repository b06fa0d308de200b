// BIOS video services, INT 10h.
#pragma once

#include <cstdint>

namespace platform::bios {

// AH = 00h: set a video mode (13h: 320 x 200 x 256; 03h: 80 x 25 text).
void set_video_mode(uint8_t mode);

// AX = 1A00h with BX = `bx`: read the display combination code. Returns BX
// after the call (a BIOS without the function leaves it as it was).
uint16_t read_display_combination(uint16_t bx);

}  // namespace platform::bios
