// The far calls go straight to the installed machine's address space.
#include "platform/far_ptr.h"

#include <cstring>

#include "platform/machine/far_check.h"
#include "platform/machine/machine.h"

namespace platform {

namespace {

uint8_t* at(FarPtr p) { return machine::current_memory() + linear_address(p); }

}  // namespace

FarPtr far_add(FarPtr p, uint16_t n) {
#ifndef NDEBUG
  if (static_cast<uint32_t>(p.offset) + n > 0xFFFF) {
    machine::far_range_fault(p, n, "far_add from");
  }
#endif
  return FarPtr{p.segment, static_cast<uint16_t>(p.offset + n)};
}

uint8_t far_read8(FarPtr p) { return *at(p); }

uint16_t far_read16(FarPtr p) {
  machine::check_far_range(p, 2, "far_read16 at");
  const uint8_t* b = at(p);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

void far_write8(FarPtr p, uint8_t value) { *at(p) = value; }

void far_write16(FarPtr p, uint16_t value) {
  machine::check_far_range(p, 2, "far_write16 at");
  uint8_t* b = at(p);
  b[0] = static_cast<uint8_t>(value);
  b[1] = static_cast<uint8_t>(value >> 8);
}

void far_copy(FarPtr destination, FarPtr source, uint16_t count) {
  machine::check_far_range(destination, count, "far_copy destination");
  machine::check_far_range(source, count, "far_copy source");
  std::memmove(at(destination), at(source), count);
}

void far_fill(FarPtr destination, uint8_t value, uint16_t count) {
  machine::check_far_range(destination, count, "far_fill destination");
  std::memset(at(destination), value, count);
}

void far_copy_from_near(FarPtr destination, const void* source,
                        uint16_t count) {
  machine::check_far_range(destination, count, "far_copy_from_near destination");
  std::memcpy(at(destination), source, count);
}

void far_copy_to_near(void* destination, FarPtr source, uint16_t count) {
  machine::check_far_range(source, count, "far_copy_to_near source");
  std::memcpy(destination, at(source), count);
}

FarPtr far_constant(const uint8_t* data, uint32_t size) {
  return machine::current().far_constant(data, size);
}

}  // namespace platform
