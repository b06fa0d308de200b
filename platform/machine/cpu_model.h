// What the start-up checks see of the processor: the flags register as
// PUSHF/POPF show it on each model, and the machine status word.
#pragma once

#include <cstdint>

namespace machine {

enum class CpuModel : uint8_t {
  i8086,   // flags bits 12-15 always read 1
  i80286,  // in real mode they always read 0
  i80386,  // they hold what was loaded
};

inline constexpr uint16_t flag_interrupt = 0x0200;

// The flags as read back after `loaded` was loaded: bit 1 always reads 1,
// bits 3 and 5 read 0; bits 12-15 always read 1 on an 8086 and 0 on an 80286
// in real mode; an 80386 keeps bits 12-14 (IOPL, NT) and reads bit 15 as 0.
uint16_t flags_as_read(CpuModel cpu, uint16_t loaded);

// SMSW: an 80286 reads its unused bits as 1 (FFF0h), an 80386 has the
// extension-type bit set (0010h); bit 0 (protection enable) is set in
// virtual-8086 mode. An 8086 has no such instruction; it reads 0 here.
uint16_t machine_status_word(CpuModel cpu, bool v86);

}  // namespace machine
