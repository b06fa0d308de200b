// PUSHF / POPF and SMSW.
#include "platform/cpu.h"

namespace platform {

uint16_t read_flags() {
  uint16_t flags;
  asm volatile("pushfw\n\tpopw %0" : "=r"(flags) : : "memory");
  return flags;
}

void write_flags(uint16_t flags) {
  // The interrupt flag is loaded too: a value with bit 9 clear, such as check_cpu's masked one,
  // holds off interrupts until the saved flags return.
  asm volatile("pushw %0\n\tpopfw" : : "r"(flags) : "memory", "cc");
}

uint16_t store_machine_status_word() {
  uint16_t word;
  asm volatile("smsw %0" : "=r"(word));
  return word;
}

}  // namespace platform
