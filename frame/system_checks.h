// The start-up checks: mouse driver, VGA, processor, real mode and memory.
#pragma once

#include <cstdint>

namespace frame {

// Bits of check_flags and check_errors.
enum class CheckBit : uint8_t {
  mouse = 0x01,
  vga = 0x02,
  cpu = 0x04,
  v86 = 0x08,
  memory = 0x10,
};

// The check_flags byte with the given tests enabled.
template <typename... Bits>
constexpr uint8_t check_bits(Bits... bits) {
  return static_cast<uint8_t>((0 | ... | static_cast<uint8_t>(bits)));
}

struct CheckState {
  uint8_t check_flags = 0;           // a test runs only if its bit is set
  uint16_t required_paragraphs = 0;  // least free memory for the memory test
  uint16_t check_errors = 0;         // one bit per failed test
};

extern CheckState check_state;

// Prints the banner, one message per failed test and, when all pass, the
// success line; leaves check_errors.
void run_system_checks();

void check_mouse();
void check_vga();
void check_cpu();
void check_v86();
void check_memory();
void check_delay();

}  // namespace frame
