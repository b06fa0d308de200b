// Mode 13h video memory: 64,000 bytes at A000:0000, one byte a pixel.
#pragma once

#include "platform/far_ptr.h"

namespace platform {

inline constexpr FarPtr video_memory{0xA000, 0x0000};

}  // namespace platform
