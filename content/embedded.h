// The raw constant blocks behind content.h, as the build generates them. The
// program reaches them only through content.h's far pointers; the build's
// own tools and tests read them here.
#pragma once

#include <cstdint>

namespace content::embedded {

// The page text of all pages, page 0 first.
extern const uint8_t text_bytes[];
extern const uint16_t text_size;

// The cursor sprite (100 bytes), then the font sheet, then the background
// picture, each picture a whole IFF file.
extern const uint8_t image_bytes[];
extern const uint16_t image_size;
extern const uint16_t font_sheet_offset;
extern const uint16_t font_sheet_size;
extern const uint16_t background_offset;
extern const uint16_t background_size;

}  // namespace content::embedded
