/*
 * Carries out two INT 10h calls on the machine's shared state. Both are reported first; setting a
 * mode then changes memory, mode and palette under one bus guard, while the display query only
 * consults the configuration.
 */
#include "platform/machine/bios_video_services.h"

#include <cstring>

#include "platform/machine/machine_state.h"

namespace machine {

BiosVideoServices& Machine::bios_video() { return state_->bios_video; }

void clear_text_screen(uint8_t* memory) {
  uint8_t* text = memory + layout::linear(layout::text_segment, 0);
  // Each cell is a character byte, here a space, followed by its attribute, 0x07 for grey on
  // black.
  for (uint32_t i = 0; i < 0x8000; i += 2) {
    text[i] = 0x20;
    text[i + 1] = 0x07;
  }
}

void BiosVideoServices::set_video_mode(uint8_t mode) {
  s_.report_service({0, 0x10, mode, 0, 0, 0, 0});
  const uint8_t number = mode & 0x7F;
  // Bit 7 asks to keep video memory: 0x93 selects mode 0x13 without clearing, yet the palette is
  // still reloaded.
  const bool clear = (mode & 0x80) == 0;
  if (number != 0x13 && number != 0x03) return;  // not offered
  BusGuard guard(s_);
  if (clear) {
    if (number == 0x13) {
      std::memset(s_.memory.get() + layout::linear(layout::vram_segment, 0), 0,
                  0x10000);
    } else {
      clear_text_screen(s_.memory.get());
    }
  }
  s_.video_mode = number;
  s_.memory[layout::bda_video_mode] = number;
  s_.dac.load_default_palette();
}

uint16_t BiosVideoServices::read_display_combination(uint16_t bx) {
  s_.report_service({0, 0x10, 0x1A00, bx, 0, 0, 0});
  // BL: the active display, 08h a VGA with a colour monitor; BH: none else.
  return s_.config.vga_present ? 0x0008 : bx;
}

}  // namespace machine
