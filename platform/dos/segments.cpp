// The program's segments, as start-up left them.
#include "platform/dos/dos_registers.h"

extern "C" uint16_t dos_psp_segment;

namespace platform::dos_call {

uint16_t data_segment() {
  uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

uint16_t code_segment() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

}  // namespace platform::dos_call
