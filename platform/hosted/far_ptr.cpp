// The out-of-line part of the far calls: the address space they reach (the
// installed machine's), the segment check's stop, and placing the program's
// constant objects.
#include "platform/far_ptr.h"

#include "platform/installed_machine.h"
#include "platform/machine/far_check.h"
#include "platform/machine/machine.h"

namespace platform {

uint8_t* hosted_address_space = nullptr;

void far_range_fault(FarPtr p, uint32_t count, const char* what) {
  machine::report_far_range_fault(p, count, what);
}

FarPtr far_constant(const uint8_t* data, uint32_t size) {
  return machine::current().far_constant(data, size);
}

}  // namespace platform
