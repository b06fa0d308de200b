/*
 * Routes the program's mouse calls to the installed machine's driver. The machine is looked up on
 * every call, so installing another one redirects the next call. Positions and ranges go through
 * as given, with no check here.
 */
#include "platform/mouse.h"

#include "platform/installed_machine.h"
#include "platform/machine/machine.h"
#include "platform/machine/mouse_services.h"

namespace platform::mouse {

ResetResult reset() { return machine::current().mouse_driver().reset(); }
State read() { return machine::current().mouse_driver().read(); }
void set_position(uint16_t x, uint16_t y) {
  machine::current().mouse_driver().set_position(x, y);
}
void set_horizontal_range(uint16_t minimum, uint16_t maximum) {
  machine::current().mouse_driver().set_horizontal_range(minimum, maximum);
}
void set_vertical_range(uint16_t minimum, uint16_t maximum) {
  machine::current().mouse_driver().set_vertical_range(minimum, maximum);
}

}  // namespace platform::mouse
