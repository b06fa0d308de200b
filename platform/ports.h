// Port input and output, as the IN and OUT instructions do them.
#pragma once

#include <cstdint>

namespace platform {

uint8_t port_in8(uint16_t port);
// A 16-bit input reads port (low byte) and port + 1 (high byte).
uint16_t port_in16(uint16_t port);
void port_out8(uint16_t port, uint8_t value);
// A 16-bit output writes the low byte to port and the high byte to port + 1.
void port_out16(uint16_t port, uint16_t value);

}  // namespace platform
