// Where the program's constant objects lie. The linker script puts the large
// ones (the page text, the pictures) in far segments of the load image whose
// link addresses are their offsets from its start, which is the code
// segment; everything else lies in the data segment.
#include "platform/dos/dos_registers.h"
#include "platform/far_ptr.h"

extern "C" const uint8_t dos_far_start[];  // linker script
extern "C" const uint8_t dos_far_end[];

namespace platform {

FarPtr far_constant(const uint8_t* data, uint32_t) {
  const uint32_t at = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
  const bool far = data >= dos_far_start && data < dos_far_end;
  const uint16_t base =
      far ? dos_call::code_segment() : dos_call::data_segment();
  return FarPtr{static_cast<uint16_t>(base + (at >> 4)),
                static_cast<uint16_t>(at & 0x0F)};
}

}  // namespace platform
