/*
 * Forwards the program's video BIOS calls to the installed machine's service object; without an
 * installed machine, current() aborts before either is made.
 */
#include "platform/bios_video.h"

#include "platform/installed_machine.h"
#include "platform/machine/bios_video_services.h"
#include "platform/machine/machine.h"

namespace platform::bios {

void set_video_mode(uint8_t mode) {
  machine::current().bios_video().set_video_mode(mode);
}
uint16_t read_display_combination(uint16_t bx) {
  return machine::current().bios_video().read_display_combination(bx);
}

}  // namespace platform::bios
