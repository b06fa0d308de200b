// The segment check of the machine's own far accesses (a DOS read into far
// memory): in debug builds an access of `count` bytes at a far pointer must
// end inside its 64 KB segment, or the run stops with a message naming the
// pointer. Release builds do not check (the address space has room for any
// such overrun). The far calls of platform/far_ptr.h make the same check and
// report through the same message.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"

namespace machine {

// Prints the message and stops the run.
[[noreturn]] void report_far_range_fault(platform::FarPtr p, uint32_t count,
                                         const char* what);

inline void check_in_segment([[maybe_unused]] platform::FarPtr p,
                             [[maybe_unused]] uint32_t count,
                             [[maybe_unused]] const char* what) {
#ifndef NDEBUG
  if (static_cast<uint32_t>(p.offset) + count > 0x10000) {
    report_far_range_fault(p, count, what);
  }
#endif
}

}  // namespace machine
