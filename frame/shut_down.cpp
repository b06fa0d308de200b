/*
 * Returns the machine to text mode, unmasks the interrupt lines, silences the player, frees the
 * memory blocks and ends the process, so control does not come back to the caller.
 */
#include "content/content.h"
#include "display/display.h"
#include "frame/frame.h"
#include "frame/messages.h"
#include "frame/pic_mask.h"
#include "platform/bios_video.h"
#include "platform/dos.h"
#include "platform/ports.h"
#include "player/player.h"

namespace frame {

namespace {

constexpr uint8_t video_mode_text_80x25 = 0x03;

}  // namespace

void shut_down() {
  platform::bios::set_video_mode(video_mode_text_80x25);
  // The mask in force before start-up was never saved.
  platform::port_out8(pic_mask_port, all_lines_unmasked);
  // Playback ends before the module is freed, so nothing is still playing from memory handed back.
  player::stop_player();
  player::free_module();
  platform::dos::free_memory(display::screen_buffers.compose_buffer);
  platform::dos::free_memory(display::screen_buffers.text_buffer);
  platform::dos::free_memory(display::screen_buffers.background_buffer);
  platform::dos::print(content::farewell_message);
  platform::dos::terminate(0);
}

}  // namespace frame
