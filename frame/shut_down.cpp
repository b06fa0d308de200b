#include "display/display.h"
#include "frame/frame.h"
#include "frame/messages.h"
#include "platform/bios_video.h"
#include "platform/dos.h"
#include "platform/ports.h"
#include "player/player.h"

namespace frame {

namespace {

constexpr uint16_t pic_mask_port = 0x21;
constexpr uint8_t all_lines_unmasked = 0x00;
constexpr uint8_t video_mode_text_80x25 = 0x03;

}  // namespace

void shut_down() {
  platform::bios::set_video_mode(video_mode_text_80x25);
  // The mask in force before start-up was never saved.
  platform::port_out8(pic_mask_port, all_lines_unmasked);
  player::stop_player();
  player::free_module();
  platform::dos::free_memory(display::screen_buffers.compose_buffer);
  platform::dos::free_memory(display::screen_buffers.text_buffer);
  platform::dos::free_memory(display::screen_buffers.background_buffer);
  platform::dos::print(farewell_message);
  platform::dos::terminate(0);
}

}  // namespace frame
