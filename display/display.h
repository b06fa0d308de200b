// The page display's operations as the frame calls them.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"

namespace display {

// The three screen buffers, set by the frame at start-up (segments of blocks
// of 0x1000 paragraphs).
struct ScreenBuffers {
  uint16_t compose_buffer = 0;
  uint16_t text_buffer = 0;
  uint16_t background_buffer = 0;
};
extern ScreenBuffers screen_buffers;

void render_page();
// A picture is its bytes from "FORM" on and their count; decoding reads
// nothing beyond them.
void load_picture(platform::FarPtr source, uint16_t source_size,
                  platform::FarPtr target);
void load_picture_with_palette(platform::FarPtr source, uint16_t source_size,
                               platform::FarPtr target);
void present_frame();
void wait_retrace();
void show_page();
void mouse_setup();
void handle_input();

}  // namespace display
