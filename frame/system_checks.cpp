#include "frame/system_checks.h"

#include "content/content.h"
#include "frame/messages.h"
#include "platform/bios_video.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/mouse.h"

namespace frame {

CheckState check_state;

namespace {

constexpr uint16_t flags_high_nibble = 0xF000;
constexpr uint16_t flags_low_byte = 0x00FF;

void fail(CheckBit bit, const char* message) {
  platform::dos::print(message);
  check_state.check_errors |= static_cast<uint8_t>(bit);
}

struct CheckEntry {
  CheckBit bit;
  void (*test)();
};

constexpr CheckEntry checks_in_order[] = {
    {CheckBit::mouse, check_mouse},   {CheckBit::vga, check_vga},
    {CheckBit::cpu, check_cpu},       {CheckBit::v86, check_v86},
    {CheckBit::memory, check_memory},
};

}  // namespace

void run_system_checks() {
  check_state.check_errors = 0;
  platform::dos::print(content::banner_message);
  for (const CheckEntry& entry : checks_in_order) {
    if ((check_state.check_flags & static_cast<uint8_t>(entry.bit)) != 0) {
      check_delay();
      entry.test();
    }
  }
  if (check_state.check_errors == 0) {
    platform::dos::print(success_message);
    for (int pause = 0; pause < 4; ++pause) {
      check_delay();
    }
  }
}

void check_mouse() {
  // Only AL is looked at: an installed driver answers AX = FFFFh.
  const platform::mouse::ResetResult reset = platform::mouse::reset();
  if ((reset.ax & 0x00FF) == 0) {
    fail(CheckBit::mouse, mouse_error_message);
  }
}

void check_vga() {
  // A BIOS without function 1Ah leaves BX alone, so BL stays 0.
  const uint16_t bx = platform::bios::read_display_combination(0);
  if ((bx & 0x00FF) == 0) {
    fail(CheckBit::vga, vga_error_message);
  }
}

void check_cpu() {
  const uint16_t saved = platform::read_flags();
  bool failed = false;

  // An 8086 keeps bits 12..15 set whatever is loaded.
  platform::write_flags(saved & flags_low_byte);
  if ((platform::read_flags() & flags_high_nibble) == flags_high_nibble) {
    failed = true;
  }
  // A 286 in real mode cannot set them.
  if (!failed) {
    platform::write_flags((saved & flags_low_byte) | flags_high_nibble);
    if ((platform::read_flags() & flags_high_nibble) == 0) {
      failed = true;
    }
  }
  platform::write_flags(saved);
  if (failed) {
    fail(CheckBit::cpu, cpu_error_message);
  }
}

void check_v86() {
  if ((platform::store_machine_status_word() & 0x0001) != 0) {
    fail(CheckBit::v86, v86_error_message);
  }
}

void check_memory() {
  // No block can grow to FFFFh paragraphs below 1 MB; DOS refuses and
  // answers with the largest size the block can take.
  const platform::dos::MemoryResult result =
      platform::dos::resize_memory(platform::dos::own_block(), 0xFFFF);
  const uint16_t largest = result.ok ? 0xFFFF : result.largest_paragraphs;
  if (largest < check_state.required_paragraphs) {
    fail(CheckBit::memory, memory_error_message);
  }
}

void check_delay() {
  // Only paces the console output; on a fast processor it is no pause at all.
  // The counter stays in a register (a volatile one would cost a store and a
  // load each round on every processor); the empty asm statement tells the
  // compiler that it is used, so the loop is kept.
  for (uint16_t count = 0xFFFF; count != 0;
       count = static_cast<uint16_t>(count - 1)) {
    asm volatile("" : "+r"(count));
  }
}

}  // namespace frame
