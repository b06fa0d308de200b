/*
 * Builds each frame in compose_buffer as a copy of the background with the cursor on top, then
 * moves it to video memory in one block copy. compose_buffer also holds the font sheet between
 * frames, so present_frame decodes the sheet back into it last, where render_page finds its
 * glyphs. show_page expects the new page already drawn in text_buffer and merges it into
 * background_buffer, which later frames keep showing.
 */
#include "display/compositor.h"

#include "content/content.h"
#include "display/display.h"
#include "display/screen.h"
#include "platform/mouse.h"
#include "platform/ports.h"
#include "platform/video_memory.h"

namespace display {

ScreenBuffers screen_buffers;
SpriteBlit sprite_blit;

namespace {

constexpr uint16_t input_status_port = 0x3DA;
constexpr uint8_t vertical_retrace_bit = 0x08;

platform::FarPtr buffer(uint16_t segment) {
  return platform::FarPtr{segment, 0};
}

}  // namespace

void blit_sprite() {
  // The mouse ranges keep the cursor inside the image; pixels that would
  // fall outside it anyway are left out rather than wrapped.
  const SpriteBlit& blit = sprite_blit;
  const uint16_t columns_inside =
      blit.x < screen_width ? static_cast<uint16_t>(screen_width - blit.x) : 0;
  const uint16_t rows_inside =
      blit.y < screen_height ? static_cast<uint16_t>(screen_height - blit.y)
                             : 0;
  // At x 315 a sprite 10 wide keeps 320 - 315 = 5 columns.
  const uint16_t columns =
      blit.width < columns_inside ? blit.width : columns_inside;
  const uint16_t rows = blit.height < rows_inside ? blit.height : rows_inside;
  for (uint16_t row = 0; row < rows; ++row) {
    const platform::FarPtr from =
        platform::far_add(blit.source, static_cast<uint16_t>(row * blit.width));
    // Clipping bounds the written offsets by 199 * 320 + 319 = 63,999, so they fit in 16 bits.
    const platform::FarPtr to = platform::far_add(
        blit.destination,
        static_cast<uint16_t>((blit.y + row) * screen_width + blit.x));
    for (uint16_t column = 0; column < columns; ++column) {
      const uint8_t pixel =
          platform::far_read8(platform::far_add(from, column));
      if (pixel != 0) {
        platform::far_write8(platform::far_add(to, column), pixel);
      }
    }
  }
}

// Waits for a retrace to be running and then for its end, so a call made in the middle of one
// returns at the end of that same retrace.
void wait_retrace() {
  while ((platform::port_in8(input_status_port) & vertical_retrace_bit) == 0) {
  }
  while ((platform::port_in8(input_status_port) & vertical_retrace_bit) != 0) {
  }
}

void present_frame() {
  const platform::FarPtr compose = buffer(screen_buffers.compose_buffer);
  platform::far_copy(compose, buffer(screen_buffers.background_buffer),
                     screen_bytes);

  const platform::mouse::State mouse = platform::mouse::read();
  sprite_blit.x = mouse.x;
  sprite_blit.y = mouse.y;
  sprite_blit.width = cursor_size;
  sprite_blit.height = cursor_size;
  sprite_blit.source = content::cursor_sprite();
  sprite_blit.destination = compose;
  blit_sprite();

  wait_retrace();
  platform::far_copy(platform::video_memory, compose, screen_bytes);

  // The renderer takes its glyphs from the font sheet in compose_buffer.
  load_picture(content::font_sheet(), content::font_sheet_size(), compose);
}

void show_page() {
  // Decoding afresh wipes the previous page's text, which was merged into this same buffer.
  load_picture_with_palette(content::background_picture(),
                            content::background_picture_size(),
                            buffer(screen_buffers.background_buffer));

  platform::FarPtr from = buffer(screen_buffers.text_buffer);
  platform::FarPtr to{screen_buffers.background_buffer,
                      text_window_y * screen_width + text_window_x};
  // 136 / 8 makes 17 frames, one text line each; the count meets 0 exactly because the height is a
  // multiple of glyph_height.
  for (uint16_t rows_left = text_window_height; rows_left != 0;
       rows_left = static_cast<uint16_t>(rows_left - glyph_height)) {
    for (uint16_t row = 0; row < glyph_height; ++row) {
      platform::far_copy(to, from, text_window_width);
      from.offset = static_cast<uint16_t>(from.offset + screen_width);
      to.offset = static_cast<uint16_t>(to.offset + screen_width);
    }
    present_frame();
  }
}

}  // namespace display
