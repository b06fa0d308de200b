// The master 8259 interrupt controller: request, in-service and mask
// registers, fully nested priority (IRQ 0 highest), non-specific and specific
// end of interrupt, the OCW3 register read select and the ICW sequence.
#pragma once

#include <cstdint>

namespace machine {

class Pic {
 public:
  // An edge on line `irq`: latched in the request register, masked or not.
  void raise(int irq) { requests_ |= static_cast<uint8_t>(1u << irq); }
  // The line the processor would be interrupted by now, or -1: the highest
  // priority unmasked request with no line of equal or higher priority in
  // service.
  int next_deliverable() const;
  // The processor takes the interrupt: request moves to in-service.
  void acknowledge(int irq);

  void write_command(uint8_t value);  // port 0x20
  void write_data(uint8_t value);     // port 0x21
  uint8_t read_command() const;       // port 0x20: IRR, or ISR after OCW3
  uint8_t read_data() const { return mask_; }  // port 0x21

  uint8_t mask() const { return mask_; }
  uint8_t in_service() const { return in_service_; }
  uint8_t requests() const { return requests_; }
  uint8_t vector_base() const { return vector_base_; }

 private:
  uint8_t mask_ = 0xB8;  // as a BIOS leaves it: timer, keyboard, cascade, FDC
  uint8_t requests_ = 0;
  uint8_t in_service_ = 0;
  uint8_t vector_base_ = 0x08;
  bool read_in_service_ = false;
  // Initialisation: the ICW still expected on the data port (2, 3, 4; 0 none).
  uint8_t init_step_ = 0;
  bool init_single_ = false;
  bool init_needs_icw4_ = false;
};

}  // namespace machine
