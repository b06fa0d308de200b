/*
 * Reaches the interrupt flag and the handlers through the installed machine, but the vector table
 * through plain far reads and writes at segment 0.
 */
#include "platform/interrupts.h"

#include "platform/installed_machine.h"
#include "platform/machine/machine.h"

namespace platform {

void disable_interrupts() { machine::current().disable_interrupts(); }
void enable_interrupts() { machine::current().enable_interrupts(); }

FarPtr handler_address(InterruptHandler handler) {
  return machine::current().handler_address(handler);
}

FarPtr read_vector(uint8_t vector) {
  // Vector 0x08 has its offset word at 0x20 and its segment word at 0x22; the last, 0xFF, starts
  // at 0x3FC, so the cast loses nothing.
  const uint16_t at = static_cast<uint16_t>(vector * 4);
  return FarPtr{far_read16(FarPtr{0, static_cast<uint16_t>(at + 2)}),
                far_read16(FarPtr{0, at})};
}

void write_vector(uint8_t vector, FarPtr handler) {
  const uint16_t at = static_cast<uint16_t>(vector * 4);
  far_write16(FarPtr{0, at}, handler.offset);
  far_write16(FarPtr{0, static_cast<uint16_t>(at + 2)}, handler.segment);
}

void chain_interrupt(FarPtr previous) {
  machine::current().chain_interrupt(previous);
}

}  // namespace platform
