/*
 * Sends port accesses to the installed machine at the width the program used: a 16-bit access is
 * not split into bytes here.
 */
#include "platform/ports.h"

#include "platform/installed_machine.h"
#include "platform/machine/machine.h"

namespace platform {

uint8_t port_in8(uint16_t port) { return machine::current().port_in8(port); }
uint16_t port_in16(uint16_t port) { return machine::current().port_in16(port); }
void port_out8(uint16_t port, uint8_t value) {
  machine::current().port_out8(port, value);
}
void port_out16(uint16_t port, uint16_t value) {
  machine::current().port_out16(port, value);
}

}  // namespace platform
