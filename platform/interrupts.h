// The processor's interrupt flag, the interrupt vector table and handlers.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"

namespace platform {

// CLI and STI. While interrupts are disabled no hardware interrupt is
// delivered; one that falls due meanwhile is delivered when they are enabled.
void disable_interrupts();
void enable_interrupts();

// An interrupt handler of the program. It is entered as the hardware enters a
// handler: with interrupts disabled, one call at a time.
using InterruptHandler = void (*)();

// The far address at which a handler of the program can be entered, to be
// written into the vector table.
FarPtr handler_address(InterruptHandler handler);

// Entry `vector` of the interrupt vector table at 0000:0000 (offset word at
// vector * 4, segment word at vector * 4 + 2).
FarPtr read_vector(uint8_t vector);
void write_vector(uint8_t vector, FarPtr handler);

// From inside a handler: pass the interrupt being served on to `previous`, as
// if the hardware had entered it. It returns when that handler has returned.
void chain_interrupt(FarPtr previous);

}  // namespace platform
