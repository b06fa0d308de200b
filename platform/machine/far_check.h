// The segment check of far accesses: in debug builds an access of `count`
// bytes at a far pointer must end inside its 64 KB segment, or the run stops
// with a message naming the pointer. Release builds do not check (the address
// space has room for any such overrun). The check itself lives with the far
// calls in platform/far_ptr.h; the machine's services use the same one.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"

namespace machine {

// Prints the message and stops the run.
[[noreturn]] void report_far_range_fault(platform::FarPtr p, uint32_t count,
                                         const char* what);

}  // namespace machine
