// The out-of-line part of the far calls: placing the program's constant
// objects. (The segment check's message is the machine's.)
#include "platform/far_ptr.h"

#include "platform/machine/machine.h"

namespace platform {

FarPtr far_constant(const uint8_t* data, uint32_t size) {
  return machine::current().far_constant(data, size);
}

}  // namespace platform
