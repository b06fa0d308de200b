// The registers of one BIOS, DOS or mouse driver call, as the DOS build's
// thin calls pass them to the INT instruction and read them back.
#pragma once

#include <cstdint>

namespace platform::dos_call {

// 16-bit values in and out. `flags` is only read back (bit 0: carry).
struct Registers {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t si = 0;
  uint16_t di = 0;
  uint16_t ds = 0;  // 0: the program's own data segment
  uint16_t es = 0;  // 0: the program's own data segment
  uint16_t flags = 0;
};

inline constexpr uint16_t carry_flag = 0x0001;

// The program's data segment (DS = ES = SS) and code segment.
uint16_t data_segment();
uint16_t code_segment();

// The near pointer's offset in the data segment.
inline uint16_t near_offset(const void* p) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

}  // namespace platform::dos_call

// interrupt_call.S: INT 10h, 21h and 33h with the registers in `r`. Every
// 32-bit register and DS and ES are as before when they return, whatever
// the BIOS, DOS or the driver did to them.
extern "C" void dos_int10(platform::dos_call::Registers* r);
extern "C" void dos_int21(platform::dos_call::Registers* r);
extern "C" void dos_int33(platform::dos_call::Registers* r);
