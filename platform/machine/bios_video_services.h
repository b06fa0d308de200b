// BIOS video, INT 10h: setting mode 13h or 03h and the display combination
// code, as the program calls them through platform/bios_video.h.
#pragma once

#include <cstdint>

#include "platform/machine/machine.h"

namespace machine {

class BiosVideoServices {
 public:
  explicit BiosVideoServices(Machine::State& state) : s_(state) {}
  BiosVideoServices(const BiosVideoServices&) = delete;
  BiosVideoServices& operator=(const BiosVideoServices&) = delete;

  void set_video_mode(uint8_t mode);
  uint16_t read_display_combination(uint16_t bx);

 private:
  Machine::State& s_;
};

// Fills the 80 x 25 text screen at B800:0000 with grey spaces, as at power-on
// and after setting mode 03h.
void clear_text_screen(uint8_t* memory);

}  // namespace machine
