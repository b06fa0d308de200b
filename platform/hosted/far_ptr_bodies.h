// The hosted build's bodies of the far calls (see platform/far_ptr.h): the
// address space is one array of the emulated machine's, and every call is a
// move into it. Found through the hosted build's include path.
#pragma once

#include <cstdint>

namespace platform {

// The installed machine's memory (set by machine::Installer).
extern uint8_t* hosted_address_space;

inline uint8_t* far_host_address(FarPtr p) {
  return hosted_address_space + linear_address(p);
}

inline uint8_t far_read8(FarPtr p) { return *far_host_address(p); }

inline uint16_t far_read16(FarPtr p) {
  check_far_range(p, 2, "far_read16 at");
  const uint8_t* b = far_host_address(p);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

inline void far_write8(FarPtr p, uint8_t value) {
  *far_host_address(p) = value;
}

inline void far_write16(FarPtr p, uint16_t value) {
  check_far_range(p, 2, "far_write16 at");
  uint8_t* b = far_host_address(p);
  b[0] = static_cast<uint8_t>(value);
  b[1] = static_cast<uint8_t>(value >> 8);
}

inline void far_copy(FarPtr destination, FarPtr source, uint16_t count) {
  check_far_range(destination, count, "far_copy destination");
  check_far_range(source, count, "far_copy source");
  __builtin_memmove(far_host_address(destination), far_host_address(source),
                    count);
}

inline void far_fill(FarPtr destination, uint8_t value, uint16_t count) {
  check_far_range(destination, count, "far_fill destination");
  __builtin_memset(far_host_address(destination), value, count);
}

inline void far_copy_from_near(FarPtr destination, const void* source,
                               uint16_t count) {
  check_far_range(destination, count, "far_copy_from_near destination");
  __builtin_memcpy(far_host_address(destination), source, count);
}

inline void far_copy_to_near(void* destination, FarPtr source, uint16_t count) {
  check_far_range(source, count, "far_copy_to_near source");
  __builtin_memcpy(destination, far_host_address(source), count);
}

}  // namespace platform
