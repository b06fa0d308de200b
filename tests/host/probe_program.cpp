#include "tests/host/probe_program.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "platform/bios_video.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/far_ptr.h"
#include "platform/interrupts.h"
#include "platform/mouse.h"
#include "platform/ports.h"
#include "platform/video_memory.h"

namespace probe {
namespace {

using namespace platform;

FarPtr old_timer;
// Shared with the interrupt handler, which may run on another thread here.
std::atomic<uint16_t> chain_countdown{55};
std::atomic<uint32_t> timer_ticks{0};

void timer_tick() {
  port_out8(0x20, 0x20);
  enable_interrupts();
  timer_ticks.fetch_add(1, std::memory_order_relaxed);
  if (chain_countdown.fetch_sub(1, std::memory_order_relaxed) == 1) {
    chain_countdown.store(55, std::memory_order_relaxed);
    chain_interrupt(old_timer);
  }
}

void set_timer(uint16_t divisor) {
  port_out8(0x43, 0x36);
  port_out8(0x40, static_cast<uint8_t>(divisor));
  port_out8(0x40, static_cast<uint8_t>(divisor >> 8));
}

// GF1 registers through 0x323 (select), 0x324/0x325 (data).
void gf1_write8(uint8_t reg, uint8_t value) {
  port_out8(0x323, reg);
  port_out8(0x325, value);
}
void gf1_write16(uint8_t reg, uint16_t value) {
  port_out8(0x323, reg);
  port_out16(0x324, value);
}

// A square wave of 32 bytes at DRAM address 0, looped on voice 0.
void start_tone() {
  gf1_write8(0x4C, 0x00);       // reset
  gf1_write8(0x4C, 0x01);       // run
  gf1_write8(0x0E, 0xC0 | 19);  // 20 active voices: 30,870 Hz
  for (uint16_t a = 0; a < 33; ++a) {
    gf1_write16(0x43, a);
    gf1_write8(0x44, 0);
    port_out8(0x327, (a % 32) < 16 ? 0x60 : 0xA0);
  }
  port_out8(0x322, 0);   // voice 0
  gf1_write16(0x02, 0);  // start
  gf1_write16(0x03, 0);
  gf1_write16(0x04, 0);  // end: byte 32
  gf1_write16(0x05, 32 << 9);
  gf1_write16(0x0A, 0);  // current
  gf1_write16(0x0B, 0);
  gf1_write16(0x01, 1024);  // one byte a frame: about 965 Hz
  gf1_write16(0x09, 0xE000);
  gf1_write8(0x0C, 7);     // pan centre
  gf1_write8(0x0D, 0x03);  // ramp stopped
  gf1_write8(0x00, 0x08);  // looping, running
  gf1_write8(0x4C, 0x03);  // run, DAC on
  port_out8(0x220, 0x01);  // line out on
}

void wait_retrace() {
  while ((port_in8(0x3DA) & 0x08) == 0) {
  }
  while ((port_in8(0x3DA) & 0x08) != 0) {
  }
}

void draw_background() {
  for (uint16_t y = 0; y < 200; ++y) {
    uint8_t row[320];
    for (uint16_t x = 0; x < 320; ++x) row[x] = background_colour(x, y);
    far_copy_from_near(far_add(video_memory, static_cast<uint16_t>(y * 320)), row, 320);
  }
}

void fill(uint16_t x, uint16_t y, int size, uint8_t colour) {
  for (int dy = 0; dy < size && y + dy < 200; ++dy) {
    for (int dx = 0; dx < size && x + dx < 320; ++dx) {
      far_write8(far_add(video_memory, static_cast<uint16_t>((y + dy) * 320 + x + dx)), colour);
    }
  }
}

// One line on the machine the probe finds: the mouse driver's reset answer,
// the display combination code, the flags bits 12-15 after loading 7000h,
// the machine status word, the largest size of its own block, and the GF1's
// active-voices register as read back (FFh: no card).
void print_machine() {
  const mouse::ResetResult m = mouse::reset();
  const uint16_t display = bios::read_display_combination(0);
  const uint16_t saved_flags = read_flags();
  write_flags(static_cast<uint16_t>((saved_flags & 0x0FFF) | 0x7000));
  const uint16_t high_flags = read_flags() & 0xF000;
  write_flags(saved_flags);
  const uint16_t msw = store_machine_status_word();
  const uint16_t memory = dos::resize_memory(dos::own_block(), 0xFFFF).largest_paragraphs;
  port_out8(0x323, 0x8E);
  const uint8_t voices = port_in8(0x325);
  char line[128];
  std::snprintf(line, sizeof line, "mouse %x %u vga %x flags %x msw %x memory %x card %x\n\r$",
                m.ax, m.bx, display, high_flags, msw & 1, memory, voices);
  dos::print(line);
}

}  // namespace

void run() {
  dos::print(
      "probe\n\rWroc\x9c"
      "aw\n\r$");
  print_machine();
  mouse::reset();
  mouse::set_horizontal_range(0, 319);
  mouse::set_vertical_range(0, 199);
  bios::set_video_mode(0x13);
  disable_interrupts();
  port_out8(0x3C8, 0);
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) port_out8(0x3C9, palette_value(i, c));
  }
  old_timer = read_vector(8);
  write_vector(8, handler_address(&timer_tick));
  set_timer(1193);
  enable_interrupts();
  start_tone();

  uint32_t frame = 0;
  mouse::State now{};
  for (;;) {
    wait_retrace();
    ++frame;
    now = mouse::read();
    if ((now.buttons & 2) != 0) break;
    draw_background();
    fill(now.x, now.y, marker_size, marker_colour(now.buttons));
    // The frame count and the timer count, low bytes, at the top left.
    far_write8(video_memory, static_cast<uint8_t>(frame));
    far_write8(far_add(video_memory, 1),
               static_cast<uint8_t>(timer_ticks.load(std::memory_order_relaxed)));
  }
  disable_interrupts();
  set_timer(0);
  write_vector(8, old_timer);
  enable_interrupts();
  bios::set_video_mode(0x03);
  dos::print("bye\n\r$");
  dos::terminate(static_cast<uint8_t>(40 + now.buttons));
}

}  // namespace probe
