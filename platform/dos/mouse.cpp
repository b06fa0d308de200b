// Mouse driver services, INT 33h.
#include "platform/mouse.h"

#include "platform/dos/dos_registers.h"
#include "platform/interrupts.h"

namespace platform::mouse {

namespace {

dos_call::Registers call(uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
  dos_call::Registers r;
  r.ax = function;
  r.cx = cx;
  r.dx = dx;
  dos_int33(&r);
  return r;
}

}  // namespace

ResetResult reset() {
  // A PC without a driver may have nothing behind the vector at all; INT 33h
  // would then jump to 0000:0000. That is the answer of no driver.
  const FarPtr vector = read_vector(0x33);
  if (vector.segment == 0 && vector.offset == 0) return ResetResult{0, 0};
  const dos_call::Registers r = call(0x0000);
  return ResetResult{r.ax, r.bx};
}

State read() {
  const dos_call::Registers r = call(0x0003);
  return State{r.bx, r.cx, r.dx};
}

void set_position(uint16_t x, uint16_t y) { call(0x0004, x, y); }

void set_horizontal_range(uint16_t minimum, uint16_t maximum) {
  call(0x0007, minimum, maximum);
}

void set_vertical_range(uint16_t minimum, uint16_t maximum) {
  call(0x0008, minimum, maximum);
}

}  // namespace platform::mouse
