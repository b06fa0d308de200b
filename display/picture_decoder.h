// Decoding the embedded IFF "PBM " pictures: tag scans, the palette upload
// and ByteRun1.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"

namespace display {

// A tag is two halves of two bytes in file order: "CM" "AP", "BO" "DY".
struct PictureTag {
  uint8_t first[2];
  uint8_t second[2];
};
inline constexpr PictureTag palette_tag{{'C', 'M'}, {'A', 'P'}};
inline constexpr PictureTag pixel_tag{{'B', 'O'}, {'D', 'Y'}};

inline constexpr uint16_t tag_scan_pairs = 5000;
inline constexpr uint16_t chunk_header_bytes = 8;
inline constexpr uint16_t palette_bytes = 768;

// Offset of the tag in the source, or no value: the first even pair equal to
// the first half decides, and the pair behind it must be the second half.
struct TagScan {
  bool found = false;
  uint16_t offset = 0;
};
TagScan scan_for_tag(platform::FarPtr source, uint16_t source_size,
                     const PictureTag& tag);

// ByteRun1 from `source` into the 64,000 bytes of `target`. Stops when the
// output reaches 64,000 (cutting a packet there) or the source runs out.
void decode_byte_run1(platform::FarPtr source, uint16_t source_size,
                      platform::FarPtr target);

}  // namespace display
