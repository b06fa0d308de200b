/*
 * Tracks eight interrupt lines as bits in the request, in-service and mask registers. A raised
 * line waits in requests_, acknowledge moves it to in_service_, and an end of interrupt clears it
 * there, which lets lines of the same or lower priority through again.
 */
#include "platform/machine/pic.h"

namespace machine {

int Pic::next_deliverable() const {
  for (int irq = 0; irq < 8; ++irq) {
    const uint8_t bit = static_cast<uint8_t>(1u << irq);
    // Tested before the request, so a line also blocks itself: with IRQ 1 in service only IRQ 0
    // can get through.
    if ((in_service_ & bit) != 0) return -1;
    if ((requests_ & bit) != 0 && (mask_ & bit) == 0) return irq;
  }
  return -1;
}

void Pic::acknowledge(int irq) {
  const uint8_t bit = static_cast<uint8_t>(1u << irq);
  requests_ = static_cast<uint8_t>(requests_ & ~bit);
  in_service_ = static_cast<uint8_t>(in_service_ | bit);
}

void Pic::write_command(uint8_t value) {
  if ((value & 0x10) != 0) {  // ICW1: start initialisation
    init_single_ = (value & 0x02) != 0;
    init_needs_icw4_ = (value & 0x01) != 0;
    init_step_ = 2;
    mask_ = 0;
    in_service_ = 0;
    requests_ = 0;
    read_in_service_ = false;
    return;
  }
  if ((value & 0x18) == 0x08) {  // OCW3
    // Without bit 1 the earlier register choice stands.
    if ((value & 0x02) != 0) read_in_service_ = (value & 0x01) != 0;
    return;
  }
  // OCW2: end of interrupt.
  switch (value & 0xE0) {
    case 0x20:  // non-specific: the highest priority line in service
      for (int irq = 0; irq < 8; ++irq) {
        const uint8_t bit = static_cast<uint8_t>(1u << irq);
        if ((in_service_ & bit) != 0) {
          in_service_ = static_cast<uint8_t>(in_service_ & ~bit);
          break;
        }
      }
      break;
    case 0x60:  // specific
      in_service_ = static_cast<uint8_t>(in_service_ & ~(1u << (value & 7)));
      break;
    default:  // rotations and priority commands are not modelled
      break;
  }
}

void Pic::write_data(uint8_t value) {
  switch (init_step_) {
    case 2:
      // The low three bits are cleared to leave room for the line number: base 0x08 and IRQ 1 give
      // vector 9.
      vector_base_ = static_cast<uint8_t>(value & 0xF8);
      // Skips the words that ICW1 said would not come, so the next write reaches the mask as soon
      // as the sequence is complete.
      init_step_ = !init_single_ ? 3 : (init_needs_icw4_ ? 4 : 0);
      return;
    case 3:
      init_step_ = init_needs_icw4_ ? 4 : 0;
      return;
    case 4:
      init_step_ = 0;
      return;
    default:
      mask_ = value;
      return;
  }
}

uint8_t Pic::read_command() const {
  return read_in_service_ ? in_service_ : requests_;
}

}  // namespace machine
