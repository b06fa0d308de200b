/*
 * Hands out the generated page text as a far pointer and a size.
 */
#include "content/content.h"
#include "content/embedded.h"

namespace content {

platform::FarPtr text_block() {
  return platform::far_constant(embedded::text_bytes, embedded::text_size);
}

uint16_t text_block_size() { return embedded::text_size; }

}  // namespace content
