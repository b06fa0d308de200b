// BIOS video services, INT 10h.
#include "platform/bios_video.h"

#include "platform/dos/dos_registers.h"

namespace platform::bios {

void set_video_mode(uint8_t mode) {
  dos_call::Registers r;
  r.ax = mode;  // AH = 00h
  dos_int10(&r);
}

uint16_t read_display_combination(uint16_t bx) {
  dos_call::Registers r;
  r.ax = 0x1A00;
  r.bx = bx;
  dos_int10(&r);
  return r.bx;
}

}  // namespace platform::bios
