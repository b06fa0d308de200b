// The few processor instructions the start-up checks need.
#pragma once

#include <cstdint>

namespace platform {

// PUSHF / POP: the flags register.
uint16_t read_flags();
// PUSH / POPF: load the flags register (bit 9 is the interrupt flag).
void write_flags(uint16_t flags);
// SMSW: the machine status word (bit 0: protection enable).
uint16_t store_machine_status_word();

}  // namespace platform
