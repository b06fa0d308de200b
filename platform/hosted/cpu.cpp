/*
 * Reads and writes the flags and stores the machine status word through the installed machine, not
 * the host's processor.
 */
#include "platform/cpu.h"

#include "platform/installed_machine.h"
#include "platform/machine/machine.h"

namespace platform {

uint16_t read_flags() { return machine::current().read_flags(); }
void write_flags(uint16_t flags) { machine::current().write_flags(flags); }
uint16_t store_machine_status_word() {
  return machine::current().store_machine_status_word();
}

}  // namespace platform
