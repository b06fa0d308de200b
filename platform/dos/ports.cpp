// IN and OUT.
#include "platform/ports.h"

namespace platform {

uint8_t port_in8(uint16_t port) {
  uint8_t value;
  // The Nd constraint lets a constant port up to 0xFF be encoded in the instruction; others go
  // through DX.
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port) : "memory");
  return value;
}

uint16_t port_in16(uint16_t port) {
  uint16_t value;
  asm volatile("inw %1, %0" : "=a"(value) : "Nd"(port) : "memory");
  return value;
}

void port_out8(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %1" : : "a"(value), "Nd"(port) : "memory");
}

void port_out16(uint16_t port, uint16_t value) {
  // On byte-wide devices the low byte reaches port and the high byte port + 1.
  asm volatile("outw %0, %1" : : "a"(value), "Nd"(port) : "memory");
}

}  // namespace platform
