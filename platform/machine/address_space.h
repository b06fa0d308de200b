// The layout of the emulated PC's address space.
//
//   0000:0000  interrupt vector table
//   0040:0000  BIOS data area (video mode 0x49, tick count 0x6C, midnight 0x70)
//   0050:0000  DOS's own data
//   0070:0000  entry points of the program's interrupt handlers, 4 bytes each
//   0100:0000  the DOS memory arena: DOS's, the shell's and the environment's
//              block, then the program's, whose PSP is at 0195:0000 and whose
//              load image (far_constant's objects) starts at 01A5:0000 - as
//              DOSBox 0.74 starts a program with its GUS enabled - up to
//              9FFE:000F (DOSBox keeps 9FFF for itself)
//   A000:0000  mode 13h video memory; B800:0000 the text screen
//   F000:0000  BIOS entry points
// The array is 1 MB plus 128 KB, so no segment:offset with any count within
// one segment can leave it.
#pragma once

#include <cstdint>

namespace machine::layout {

inline constexpr uint32_t memory_bytes = 0x120000;

inline constexpr uint32_t ivt = 0x00000;
inline constexpr uint32_t bda_memory_kb = 0x413;
inline constexpr uint32_t bda_video_mode = 0x449;
inline constexpr uint32_t bda_ticks = 0x46C;
inline constexpr uint32_t bda_midnight = 0x470;
inline constexpr uint32_t ticks_per_day = 0x1800B0;

inline constexpr uint16_t handler_segment = 0x0070;
inline constexpr uint16_t handler_slots = 64;
inline constexpr uint16_t arena_segment = 0x0100;  // first memory control block
inline constexpr uint16_t program_psp = 0x0195;
inline constexpr uint16_t psp_paragraphs = 0x10;  // the load image follows
inline constexpr uint16_t memory_end =
    0x9FFF;  // first paragraph past the arena
inline constexpr uint16_t vram_segment = 0xA000;
inline constexpr uint16_t text_segment = 0xB800;
inline constexpr uint16_t bios_segment = 0xF000;
inline constexpr uint16_t bios_timer_offset = 0xFEA5;
inline constexpr uint16_t bios_keyboard_offset = 0xE987;
inline constexpr uint16_t bios_video_offset = 0xF065;
inline constexpr uint16_t bios_iret_offset = 0xFF53;
inline constexpr uint16_t mouse_driver_segment = 0x0060;
inline constexpr uint16_t dos_entry_segment = 0x0050;

constexpr uint32_t linear(uint16_t segment, uint16_t offset) {
  return (static_cast<uint32_t>(segment) << 4) + offset;
}

}  // namespace machine::layout
