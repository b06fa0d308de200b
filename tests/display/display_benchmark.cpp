// What the display costs: one frame's work without the retrace wait (two
// 64,000-byte copies, the cursor and the font sheet decode), and a whole page
// change (render, background decode with palette, 17 presented frames).
#include <benchmark/benchmark.h>

#include "content/content.h"
#include "display/compositor.h"
#include "display/display.h"
#include "display/navigation.h"
#include "platform/bios_video.h"
#include "platform/dos.h"
#include "platform/video_memory.h"
#include "tests/support/test_machine.h"

namespace {

// Builds the same display state as the test fixture, but without GoogleTest. The buffers are
// reached through the global screen_buffers, so a benchmark must construct its Screen before it
// asks for compose().
struct Screen {
  explicit Screen(bool card) : pc(config(card)) {
    // The program's own block is cut to 0x2000 paragraphs of 16 bytes, 128 KB, before the three
    // buffers of 64 KB each are requested.
    platform::dos::resize_memory(platform::dos::own_block(), 0x2000);
    display::screen_buffers.compose_buffer = platform::dos::allocate_memory(0x1000).value;
    display::screen_buffers.text_buffer = platform::dos::allocate_memory(0x1000).value;
    display::screen_buffers.background_buffer = platform::dos::allocate_memory(0x1000).value;
    platform::bios::set_video_mode(0x13);
    display::mouse_setup();
    display::load_picture(content::font_sheet(), content::font_sheet_size(), compose());
    display::load_picture_with_palette(content::background_picture(),
                                       content::background_picture_size(),
                                       {display::screen_buffers.background_buffer, 0});
    // The observers are taken off after the setup, so that they don't run inside the timed loops.
    pc->set_port_observer(nullptr);
    pc->set_service_observer(nullptr);
  }
  // Static because it supplies the argument for pc, before the object has any constructed member.
  static machine::MachineConfig config(bool card) {
    machine::MachineConfig c;
    c.card_present = card;
    return c;
  }
  static platform::FarPtr compose() { return {display::screen_buffers.compose_buffer, 0}; }
  test_support::TestMachine pc;
};

// The steps of a frame are written out here instead of calling present_frame, which would also
// wait for the retrace.
void BM_FrameWorkWithoutRetraceWait(benchmark::State& state) {
  Screen screen(false);
  const platform::FarPtr compose = Screen::compose();
  for (auto _ : state) {
    platform::far_copy(compose, {display::screen_buffers.background_buffer, 0}, 64000);
    const platform::mouse::State mouse = platform::mouse::read();
    display::sprite_blit = {mouse.x, mouse.y, 10, 10, content::cursor_sprite(), compose};
    display::blit_sprite();
    platform::far_copy(platform::video_memory, compose, 64000);
    // This has to come last: the background copy at the top of the loop overwrites the font sheet,
    // and the finished frame must reach video memory before the sheet replaces it.
    display::load_picture(content::font_sheet(), content::font_sheet_size(), compose);
    // Makes the compiler treat memory as read here, so the stores of the loop can't be dropped as
    // unused.
    benchmark::ClobberMemory();
  }
  // One item is one frame, so the reported items per second read as frames per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameWorkWithoutRetraceWait);

void BM_FontSheetDecode(benchmark::State& state) {
  Screen screen(false);
  for (auto _ : state) {
    display::load_picture(content::font_sheet(), content::font_sheet_size(), Screen::compose());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FontSheetDecode);

void BM_PageChange(benchmark::State& state) {
  Screen screen(false);
  uint16_t page = 2;
  for (auto _ : state) {
    display::page_variables.current_page = page;
    display::render_page();
    display::show_page();
    // Cycles through pages 2 to 104, so the time is an average over pages with different text; the
    // contents pages 0 and 1 are left out.
    page = static_cast<uint16_t>(page == 104 ? 2 : page + 1);
  }
}
BENCHMARK(BM_PageChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
