// A machine in mode 13h with the three screen buffers allocated, the font
// sheet decoded into compose_buffer and the mouse set up, as start-up leaves
// them before the first page.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/far_ptr.h"
#include "tests/support/test_machine.h"

namespace display_test {

class DisplayTest : public ::testing::Test {
 protected:
  DisplayTest();

  test_support::TestMachine pc;

  platform::FarPtr compose() const;
  platform::FarPtr text() const;
  platform::FarPtr background() const;

  // A copy of `count` bytes of the address space at `p`.
  std::vector<uint8_t> bytes(platform::FarPtr p, uint32_t count);
  // Puts `data` into a fresh DOS block and returns where it lies.
  platform::FarPtr place(const std::vector<uint8_t>& data);
  // The 64,000 image bytes of a screen buffer.
  std::vector<uint8_t> image(platform::FarPtr buffer) { return bytes(buffer, 64000); }
  std::vector<uint8_t> vram();
  // A spare 64 KB block filled with `marker` (the same block every call).
  platform::FarPtr marked_buffer(uint8_t marker);
  // The font sheet as the decoder gives it (decoded into the spare block).
  std::vector<uint8_t> decoded_font_sheet();

 private:
  platform::FarPtr scratch_{};
};

}  // namespace display_test
