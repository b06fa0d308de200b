// CLI / STI, and the program's one interrupt handler behind the entry in
// interrupt_entry.S.
#include "platform/interrupts.h"

#include "platform/dos/dos_registers.h"

extern "C" {
// Read by interrupt_entry.S.
platform::InterruptHandler dos_program_handler = nullptr;
uint32_t dos_chain_target = 0;  // offset in the low word, segment in the high
uint8_t dos_chain_requested = 0;

void dos_interrupt_entry();
}

namespace platform {

void disable_interrupts() { asm volatile("cli" : : : "memory"); }
void enable_interrupts() { asm volatile("sti" : : : "memory"); }

// There is one entry, so one handler: the timer's. Asking for another one
// replaces it.
FarPtr handler_address(InterruptHandler handler) {
  dos_program_handler = handler;
  return FarPtr{
      dos_call::code_segment(),
      static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&dos_interrupt_entry))};
}

// The entry makes the jump once the handler has returned (the handler calls
// this as its last step).
void chain_interrupt(FarPtr previous) {
  dos_chain_target = uint32_t{previous.segment} << 16 | previous.offset;
  dos_chain_requested = 1;
}

}  // namespace platform
