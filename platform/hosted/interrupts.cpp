/*
 * Passes interrupt masking, handler addresses and chaining to the installed machine; reading and
 * writing vectors is not done here.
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

void chain_interrupt(FarPtr previous) {
  machine::current().chain_interrupt(previous);
}

}  // namespace platform
