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

// Where a constant object of the program's image lies in the address space.
// The page text and the pictures are such objects; `data` is the object, which
// stays constant for the whole run, and `size` its length (at most 65,536).
FarPtr far_constant(const uint8_t* data, uint32_t size);

}  // namespace platform

// The accesses themselves: single moves, and block moves and fills within
// one segment each (the source and the destination of a copy do not
// overlap). Each build brings its own inline bodies, found on its include
// path: the hosted build's reach the emulated machine's memory
// (platform/hosted/), the DOS build's load FS and GS (platform/dos/include/).
// Both check every access with check_far_range.
//
//   uint8_t  far_read8(FarPtr p);
//   uint16_t far_read16(FarPtr p);              little-endian
//   void     far_write8(FarPtr p, uint8_t value);
//   void     far_write16(FarPtr p, uint16_t value);
//   void     far_copy(FarPtr destination, FarPtr source, uint16_t count);
//   void     far_fill(FarPtr destination, uint8_t value, uint16_t count);
//   void     far_copy_from_near(FarPtr destination, const void* source,
//                               uint16_t count);
//   void     far_copy_to_near(void* destination, FarPtr source,
//                             uint16_t count);
#include "far_ptr_bodies.h"
