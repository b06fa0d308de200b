// The interrupt vector table at 0000:0000, read and written through the far
// calls. Shared by the hosted and the DOS build.
#include "platform/interrupts.h"

namespace platform {

FarPtr read_vector(uint8_t vector) {
  const uint16_t at = static_cast<uint16_t>(vector * 4);
  return FarPtr{far_read16(FarPtr{0, static_cast<uint16_t>(at + 2)}),
                far_read16(FarPtr{0, at})};
}

void write_vector(uint8_t vector, FarPtr handler) {
  const uint16_t at = static_cast<uint16_t>(vector * 4);
  far_write16(FarPtr{0, at}, handler.offset);
  far_write16(FarPtr{0, static_cast<uint16_t>(at + 2)}, handler.segment);
}

}  // namespace platform
