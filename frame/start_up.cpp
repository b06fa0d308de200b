/*
 * Takes the program from launch to its endless display loop. It runs the checks and exits if one
 * failed, shrinks its own memory block, allocates the screen buffers, starts the player, then
 * enters graphics mode and draws the first page. The order matters: the buffers come out of the
 * memory given back, and drawing needs the buffers.
 */
#include "content/content.h"
#include "display/display.h"
#include "frame/frame.h"
#include "frame/messages.h"
#include "frame/pic_mask.h"
#include "frame/system_checks.h"
#include "platform/bios_video.h"
#include "platform/dos.h"
#include "platform/ports.h"
#include "player/player.h"

namespace frame {

namespace {

// Every test but the real-mode one.
constexpr uint8_t enabled_checks =
    check_bits(CheckBit::mouse, CheckBit::vga, CheckBit::cpu, CheckBit::memory);
// 0x01 + 0x02 + 0x04 + 0x10; the v86 bit, 0x08, is left out.
static_assert(enabled_checks == 0x17);
// In 16-byte paragraphs, 384 KB: 128 KB for the own block, three times 64 KB for the screen
// buffers, and 64 KB beyond them.
constexpr uint16_t required_free_paragraphs = 0x6000;
constexpr uint16_t own_block_paragraphs = 0x2000;
constexpr uint16_t screen_buffer_paragraphs = 0x1000;
constexpr uint8_t failed_checks_exit_code = 0xFF;
constexpr uint8_t video_mode_320x200x256 = 0x13;

uint16_t allocate_screen_buffer() {
  // Not tested: the memory check has made room for all three.
  return platform::dos::allocate_memory(screen_buffer_paragraphs).value;
}

}  // namespace

void start_up() {
  check_state.check_flags = enabled_checks;
  check_state.required_paragraphs = required_free_paragraphs;
  run_system_checks();
  if (check_state.check_errors != 0) {
    platform::dos::terminate(failed_checks_exit_code);
  }

  // DOS commonly gives a starting program all the free memory, so the block must shrink before 48h
  // has anything to hand out.
  platform::dos::resize_memory(platform::dos::own_block(),
                               own_block_paragraphs);
  display::screen_buffers.compose_buffer = allocate_screen_buffer();
  display::screen_buffers.text_buffer = allocate_screen_buffer();
  display::screen_buffers.background_buffer = allocate_screen_buffer();

  platform::dos::print(content::greeting_message);

  // None of these results is looked at: without a module the magazine runs
  // silent.
  player::gus_init();
  player::set_player_defaults();
  player::load_module(module_file_name);
  player::start_player();

  platform::port_out8(pic_mask_port, keyboard_masked);
  platform::bios::set_video_mode(video_mode_320x200x256);
  display::mouse_setup();
  display::load_picture(
      content::font_sheet(), content::font_sheet_size(),
      platform::FarPtr{display::screen_buffers.compose_buffer, 0});
  display::render_page();
  display::show_page();

  for (;;) {
    display::present_frame();
    display::handle_input();
  }
}

}  // namespace frame
