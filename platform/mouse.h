// Mouse driver services, INT 33h.
#pragma once

#include <cstdint>

namespace platform::mouse {

struct ResetResult {
  uint16_t ax = 0;  // FFFFh: driver installed; 0: none
  uint16_t bx = 0;  // number of buttons
};
// 0000h: reset and status.
ResetResult reset();

struct State {
  uint16_t buttons = 0;  // BX: bit 0 left, bit 1 right, bit 2 middle
  uint16_t x = 0;        // CX
  uint16_t y = 0;        // DX
};
// 0003h: buttons and position.
State read();

// 0004h: set the position (CX, DX).
void set_position(uint16_t x, uint16_t y);
// 0007h and 0008h: set the horizontal and vertical ranges (CX min, DX max).
void set_horizontal_range(uint16_t minimum, uint16_t maximum);
void set_vertical_range(uint16_t minimum, uint16_t maximum);

}  // namespace platform::mouse
