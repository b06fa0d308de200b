#include "content/content.h"
#include "content/embedded.h"

namespace content {
namespace {

// The three images are one constant block: the far pointers of all three lie
// in the same segment.
platform::FarPtr image_block() {
  return platform::far_constant(embedded::image_bytes, embedded::image_size);
}

}  // namespace

platform::FarPtr cursor_sprite() { return image_block(); }

platform::FarPtr font_sheet() {
  return platform::far_add(image_block(), embedded::font_sheet_offset);
}

platform::FarPtr background_picture() {
  return platform::far_add(image_block(), embedded::background_offset);
}

uint16_t font_sheet_size() { return embedded::font_sheet_size; }

uint16_t background_picture_size() { return embedded::background_size; }

}  // namespace content
