/*
 * Passes both video calls to the current machine object, which answers in place of INT 10h.
 */
#include "platform/bios_video.h"

#include "platform/machine/machine.h"

namespace platform::bios {

void set_video_mode(uint8_t mode) {
  machine::current().bios_set_video_mode(mode);
}
uint16_t read_display_combination(uint16_t bx) {
  return machine::current().bios_read_display_combination(bx);
}

}  // namespace platform::bios
