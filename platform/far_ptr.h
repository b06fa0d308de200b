// Far pointers: a segment and an offset in the 1 MB real-mode address space.
//
// Every large object of the program (the screen buffers, the pattern memory,
// video memory at A000:0000, the page text and the pictures) is reached through
// these calls. An access stays inside the 64 KB segment its pointer names:
// offset + count may not pass 0x10000 (checked in debug builds).
#pragma once

#include <cstdint>

namespace platform {

struct FarPtr {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

constexpr bool operator==(FarPtr a, FarPtr b) {
  return a.segment == b.segment && a.offset == b.offset;
}

// Linear (20-bit plus wrap area) address of a far pointer.
constexpr uint32_t linear_address(FarPtr p) {
  return (static_cast<uint32_t>(p.segment) << 4) + p.offset;
}

// The pointer `bytes` past `base`, normalised: the segment moves on, the
// offset keeps only the low four bits. Used to walk objects larger than 64 KB.
constexpr FarPtr far_at(FarPtr base, uint32_t bytes) {
  const uint32_t total = static_cast<uint32_t>(base.offset) + bytes;
  return FarPtr{static_cast<uint16_t>(base.segment + (total >> 4)),
                static_cast<uint16_t>(total & 0x0F)};
}

// A debug build stops the run with a message naming the pointer when an
// access would leave its segment.
[[noreturn]] void far_range_fault(FarPtr p, uint32_t count, const char* what);

inline void check_far_range([[maybe_unused]] FarPtr p,
                            [[maybe_unused]] uint32_t count,
                            [[maybe_unused]] const char* what) {
#ifndef NDEBUG
  if (static_cast<uint32_t>(p.offset) + count > 0x10000) {
    far_range_fault(p, count, what);
  }
#endif
}

// In the hosted build the address space is one array of the machine's; these
// calls are single moves into it (the DOS build does them through FS and GS,
// with REP MOVSD / STOSD for the block moves).
extern uint8_t* hosted_address_space;

inline uint8_t* far_host_address(FarPtr p) {
  return hosted_address_space + linear_address(p);
}

// Same segment, offset moved on by n. Debug builds check that the result
// stays inside the segment.
inline FarPtr far_add(FarPtr p, uint16_t n) {
#ifndef NDEBUG
  if (static_cast<uint32_t>(p.offset) + n > 0xFFFF) {
    far_range_fault(p, n, "far_add from");
  }
#endif
  return FarPtr{p.segment, static_cast<uint16_t>(p.offset + n)};
}

inline uint8_t far_read8(FarPtr p) { return *far_host_address(p); }

// Little-endian, as the processor reads it.
inline uint16_t far_read16(FarPtr p) {
  check_far_range(p, 2, "far_read16 at");
  const uint8_t* b = far_host_address(p);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

inline void far_write8(FarPtr p, uint8_t value) { *far_host_address(p) = value; }

inline void far_write16(FarPtr p, uint16_t value) {
  check_far_range(p, 2, "far_write16 at");
  uint8_t* b = far_host_address(p);
  b[0] = static_cast<uint8_t>(value);
  b[1] = static_cast<uint8_t>(value >> 8);
}

// Block moves and fills within one segment each.
inline void far_copy(FarPtr destination, FarPtr source, uint16_t count) {
  check_far_range(destination, count, "far_copy destination");
  check_far_range(source, count, "far_copy source");
  __builtin_memmove(far_host_address(destination), far_host_address(source), count);
}

inline void far_fill(FarPtr destination, uint8_t value, uint16_t count) {
  check_far_range(destination, count, "far_fill destination");
  __builtin_memset(far_host_address(destination), value, count);
}

// Between the program's own (near) data and a far block.
inline void far_copy_from_near(FarPtr destination, const void* source,
                               uint16_t count) {
  check_far_range(destination, count, "far_copy_from_near destination");
  __builtin_memcpy(far_host_address(destination), source, count);
}

inline void far_copy_to_near(void* destination, FarPtr source, uint16_t count) {
  check_far_range(source, count, "far_copy_to_near source");
  __builtin_memcpy(destination, far_host_address(source), count);
}

// Where a constant object of the program's image lies in the address space.
// The page text and the pictures are such objects; `data` is the object, which
// stays constant for the whole run, and `size` its length (at most 65,536).
FarPtr far_constant(const uint8_t* data, uint32_t size);

}  // namespace platform
