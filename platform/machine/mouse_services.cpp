/*
 * Each call is reported to the service observer first, even when no mouse is configured. Without a
 * mouse it then stops short of the driver; otherwise it works on the shared MouseDriver under the
 * bus lock, which keeps it apart from other threads.
 */
#include "platform/machine/mouse_services.h"

#include "platform/machine/machine_state.h"

namespace machine {

MouseServices& Machine::mouse_driver() { return state_->mouse_services; }

platform::mouse::ResetResult MouseServices::reset() {
  s_.report_service({0, 0x33, 0x0000, 0, 0, 0, 0});
  if (!s_.config.mouse_present) return {0, 0};
  BusGuard guard(s_);
  return s_.mouse.reset();
}

platform::mouse::State MouseServices::read() {
  s_.report_service({0, 0x33, 0x0003, 0, 0, 0, 0});
  // Polling is a wait point, so both checks come before the mouse test: a loop reading an absent
  // mouse can still be stopped.
  s_.check_switched_off();
  s_.count_read();
  if (!s_.config.mouse_present) return {};
  BusGuard guard(s_);
  return s_.mouse.read();
}

void MouseServices::set_position(uint16_t x, uint16_t y) {
  s_.report_service({0, 0x33, 0x0004, 0, x, y, 0});
  if (!s_.config.mouse_present) return;
  BusGuard guard(s_);
  s_.mouse.set_position(x, y);
}

void MouseServices::set_horizontal_range(uint16_t minimum, uint16_t maximum) {
  s_.report_service({0, 0x33, 0x0007, 0, minimum, maximum, 0});
  if (!s_.config.mouse_present) return;
  BusGuard guard(s_);
  s_.mouse.set_horizontal_range(minimum, maximum);
}

void MouseServices::set_vertical_range(uint16_t minimum, uint16_t maximum) {
  s_.report_service({0, 0x33, 0x0008, 0, minimum, maximum, 0});
  if (!s_.config.mouse_present) return;
  BusGuard guard(s_);
  s_.mouse.set_vertical_range(minimum, maximum);
}

}  // namespace machine
