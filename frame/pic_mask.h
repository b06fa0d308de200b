// The master 8259's interrupt mask, as start-up and shutdown set it.
#pragma once

#include <cstdint>

namespace frame {

inline constexpr uint16_t pic_mask_port = 0x21;
inline constexpr uint8_t keyboard_masked = 0x02;  // IRQ 1 off, all else on
inline constexpr uint8_t all_lines_unmasked =
    0x00;  // the mask before is not restored

}  // namespace frame
