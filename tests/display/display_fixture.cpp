/*
 * Sets up the machine and the display for each display test and gives the tests copies of its
 * memory to compare. The constructor resets the program state, allocates three screen buffers and
 * a spare block, sets the video mode and the mouse, and decodes the font sheet. The helpers turn
 * far pointers into linear addresses and copy bytes out, so a result stays valid when the machine
 * runs on. The spare block is shared by marked_buffer and decoded_font_sheet, so each call
 * overwrites what the last one left.
 */
#include "tests/display/display_fixture.h"

#include <cstring>

#include "content/content.h"
#include "display/display.h"
#include "display/navigation.h"
#include "display/page_renderer.h"
#include "platform/bios_video.h"
#include "platform/dos.h"
#include "tests/support/program_state.h"

namespace display_test {

namespace {

// EXPECT is used because the ASSERT macros can't stand in a function that returns a value; after a
// failure the test carries on.
uint16_t allocate(uint16_t paragraphs) {
  const platform::dos::MemoryResult block = platform::dos::allocate_memory(paragraphs);
  EXPECT_TRUE(block.ok) << "no room for " << paragraphs << " paragraphs";
  return block.value;
}

}  // namespace

DisplayTest::DisplayTest() {
  test_support::reset_program_state();
  // As start-up does: the program's block shrunk, then the three buffers.
  platform::dos::resize_memory(platform::dos::own_block(), 0x2000);
  display::screen_buffers.compose_buffer = allocate(0x1000);
  display::screen_buffers.text_buffer = allocate(0x1000);
  display::screen_buffers.background_buffer = allocate(0x1000);
  scratch_ = platform::FarPtr{allocate(0x1000), 0};
  platform::bios::set_video_mode(0x13);
  display::mouse_setup();
  display::load_picture(content::font_sheet(), content::font_sheet_size(), compose());
  // Clearing comes last, so the setup's own calls don't appear in the records a test looks at.
  pc.clear_records();
}

platform::FarPtr DisplayTest::compose() const {
  return {display::screen_buffers.compose_buffer, 0};
}
platform::FarPtr DisplayTest::text() const { return {display::screen_buffers.text_buffer, 0}; }
platform::FarPtr DisplayTest::background() const {
  return {display::screen_buffers.background_buffer, 0};
}

std::vector<uint8_t> DisplayTest::bytes(platform::FarPtr p, uint32_t count) {
  const auto memory = pc->memory();
  const uint32_t at = platform::linear_address(p);
  return std::vector<uint8_t>(memory.begin() + at, memory.begin() + at + count);
}

platform::FarPtr DisplayTest::place(const std::vector<uint8_t>& data) {
  // Rounds up to whole paragraphs and adds one, so empty data still gets a block: 0 bytes take 1
  // paragraph, 20 bytes take 2 + 1 = 3.
  const uint16_t paragraphs = static_cast<uint16_t>((data.size() + 15) / 16 + 1);
  const platform::FarPtr at{allocate(paragraphs), 0};
  std::memcpy(pc->memory().data() + platform::linear_address(at), data.data(), data.size());
  return at;
}

std::vector<uint8_t> DisplayTest::vram() {
  const auto v = pc->vram();
  return std::vector<uint8_t>(v.begin(), v.end());
}

platform::FarPtr DisplayTest::marked_buffer(uint8_t marker) {
  std::memset(pc->memory().data() + platform::linear_address(scratch_), marker, 65536);
  return scratch_;
}

std::vector<uint8_t> DisplayTest::decoded_font_sheet() {
  display::load_picture(content::font_sheet(), content::font_sheet_size(), marked_buffer(0));
  return image(scratch_);
}

}  // namespace display_test
