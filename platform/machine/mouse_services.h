// The mouse driver, INT 33h, as the program calls it through platform/mouse.h.
// The driver's own state (position, ranges, buttons) is the MouseDriver of
// mouse_driver.h; the host's input reaches it through the Machine.
#pragma once

#include <cstdint>

#include "platform/machine/machine.h"
#include "platform/mouse.h"

namespace machine {

class MouseServices {
 public:
  explicit MouseServices(Machine::State& state) : s_(state) {}
  MouseServices(const MouseServices&) = delete;
  MouseServices& operator=(const MouseServices&) = delete;

  platform::mouse::ResetResult reset();
  platform::mouse::State read();
  void set_position(uint16_t x, uint16_t y);
  void set_horizontal_range(uint16_t minimum, uint16_t maximum);
  void set_vertical_range(uint16_t minimum, uint16_t maximum);

 private:
  Machine::State& s_;
};

}  // namespace machine
