// The BIOS and DOS of the machine: the vector table and data area at power-on,
// the BIOS's own interrupt handlers, and the DOS, video and mouse services.
#include <cstring>

#include "platform/machine/far_check.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_state.h"

namespace machine {

namespace {

void put16(uint8_t* memory, uint32_t at, uint16_t value) {
  memory[at] = static_cast<uint8_t>(value);
  memory[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint32_t get32(const uint8_t* memory, uint32_t at) {
  return static_cast<uint32_t>(memory[at]) | memory[at + 1] << 8 |
         memory[at + 2] << 16 | static_cast<uint32_t>(memory[at + 3]) << 24;
}

void put32(uint8_t* memory, uint32_t at, uint32_t value) {
  put16(memory, at, static_cast<uint16_t>(value));
  put16(memory, at + 2, static_cast<uint16_t>(value >> 16));
}

void set_vector(uint8_t* memory, uint8_t vector, uint16_t segment,
                uint16_t offset) {
  put16(memory, vector * 4u, offset);
  put16(memory, vector * 4u + 2, segment);
}

void clear_text_screen(uint8_t* memory) {
  uint8_t* text = memory + layout::linear(layout::text_segment, 0);
  for (uint32_t i = 0; i < 0x8000; i += 2) {
    text[i] = 0x20;
    text[i + 1] = 0x07;
  }
}

}  // namespace

void Machine::install_bios() {
  State& s = *state_;
  uint8_t* memory = s.memory.get();
  auto add = [&](uint16_t segment, uint16_t offset, void (*bios)(Machine&)) {
    const uint32_t linear = layout::linear(segment, offset);
    memory[linear] = 0xCF;  // IRET
    s.far_functions[s.far_function_count++] = FarFunction{linear, nullptr, bios};
  };
  add(layout::bios_segment, layout::bios_iret_offset, bios_iret);
  add(layout::bios_segment, layout::bios_timer_offset, bios_timer);
  add(layout::bios_segment, layout::bios_keyboard_offset, bios_keyboard);
  add(layout::bios_segment, layout::bios_video_offset, bios_iret);
  add(layout::dos_entry_segment, 0, bios_iret);
  for (int vector = 0; vector < 256; ++vector) {
    set_vector(memory, static_cast<uint8_t>(vector), layout::bios_segment,
               layout::bios_iret_offset);
  }
  set_vector(memory, 0x08, layout::bios_segment, layout::bios_timer_offset);
  set_vector(memory, 0x09, layout::bios_segment, layout::bios_keyboard_offset);
  set_vector(memory, 0x10, layout::bios_segment, layout::bios_video_offset);
  set_vector(memory, 0x21, layout::dos_entry_segment, 0);
  if (s.config.mouse_present) {
    add(layout::mouse_driver_segment, 0, bios_iret);
    set_vector(memory, 0x33, layout::mouse_driver_segment, 0);
  } else {
    set_vector(memory, 0x33, 0, 0);
  }

  put16(memory, layout::bda_memory_kb, 640);
  memory[layout::bda_video_mode] = s.video_mode;
  clear_text_screen(memory);

  // The program's PSP: INT 20h at its start, the top of memory after it.
  const uint32_t psp = layout::linear(s.arena.program_psp(), 0);
  memory[psp] = 0xCD;
  memory[psp + 1] = 0x20;
  put16(memory, psp + 2, s.arena.end());
}

void Machine::bios_timer(Machine& m) {
  uint8_t* memory = m.state_->memory.get();
  uint32_t ticks = get32(memory, layout::bda_ticks) + 1;
  if (ticks >= layout::ticks_per_day) {
    ticks = 0;
    memory[layout::bda_midnight] = 1;
  }
  put32(memory, layout::bda_ticks, ticks);
  m.call_far(m.read_vector_entry(0x1C));  // the user timer tick, INT 1Ch
  m.port_out8(0x20, 0x20);
}

void Machine::bios_keyboard(Machine& m) {
  m.port_in8(0x60);
  m.state_->keys_received.fetch_add(1);
  m.port_out8(0x20, 0x20);
}

void Machine::bios_iret(Machine&) {}

// --- DOS ------------------------------------------------------------------------

void Machine::dos_print(const char* text) {
  report_service({0, 0x21, 0x0900, 0, 0, 0, 0});
  // DS is one segment: a text without its '$' ends there.
  std::size_t length = 0;
  while (length < 0x10000 && text[length] != '$') ++length;
  if (state_->console) {
    state_->console(reinterpret_cast<const uint8_t*>(text), length);
  }
}

platform::dos::Result Machine::dos_open(const char* name, uint8_t access) {
  report_service({0, 0x21, static_cast<uint16_t>(0x3D00 | access), 0, 0, 0, 0});
  return state_->files.open(name, access);
}

platform::dos::Result Machine::dos_read(uint16_t handle, uint16_t count,
                                        platform::FarPtr destination) {
  report_service({0, 0x21, 0x3F00, handle, count, destination.offset,
                  destination.segment});
  platform::check_far_range(destination, count, "DOS read destination");
  return state_->files.read(
      handle, count,
      state_->memory.get() + platform::linear_address(destination));
}

platform::dos::Result Machine::dos_read_near(uint16_t handle, uint16_t count,
                                             void* destination) {
  report_service({0, 0x21, 0x3F00, handle, count, 0, 0});
  return state_->files.read(handle, count, static_cast<uint8_t*>(destination));
}

platform::dos::SeekResult Machine::dos_seek(uint16_t handle, uint8_t origin,
                                            uint32_t offset) {
  report_service({0, 0x21, static_cast<uint16_t>(0x4200 | origin), handle,
                  static_cast<uint16_t>(offset >> 16),
                  static_cast<uint16_t>(offset), 0});
  return state_->files.seek(handle, origin, offset);
}

platform::dos::Result Machine::dos_close(uint16_t handle) {
  report_service({0, 0x21, 0x3E00, handle, 0, 0, 0});
  return state_->files.close(handle);
}

platform::dos::MemoryResult Machine::dos_allocate(uint16_t paragraphs) {
  report_service({0, 0x21, 0x4800, paragraphs, 0, 0, 0});
  const DosArena::Answer a =
      state_->arena.allocate(paragraphs, state_->arena.program_psp());
  return {a.ok, a.value, a.largest};
}

platform::dos::Result Machine::dos_free(uint16_t segment) {
  report_service({0, 0x21, 0x4900, 0, 0, 0, segment});
  const DosArena::Answer a = state_->arena.free(segment);
  return {a.ok, a.value};
}

platform::dos::MemoryResult Machine::dos_resize(uint16_t segment,
                                                uint16_t paragraphs) {
  report_service({0, 0x21, 0x4A00, paragraphs, 0, 0, segment});
  const DosArena::Answer a = state_->arena.resize(segment, paragraphs);
  return {a.ok, a.value, a.largest};
}

uint16_t Machine::dos_own_block() const { return state_->arena.program_psp(); }

void Machine::dos_terminate(uint8_t exit_code) {
  report_service({0, 0x21, static_cast<uint16_t>(0x4C00 | exit_code), 0, 0, 0,
                  0});
  state_->files.close_all();
  release_program_lock();
  throw ProgramExit{exit_code};
}

// --- BIOS video -------------------------------------------------------------------

void Machine::bios_set_video_mode(uint8_t mode) {
  report_service({0, 0x10, mode, 0, 0, 0, 0});
  State& s = *state_;
  const uint8_t number = mode & 0x7F;
  const bool clear = (mode & 0x80) == 0;
  if (number != 0x13 && number != 0x03) return;  // not offered
  BusGuard guard(s);
  if (clear) {
    if (number == 0x13) {
      std::memset(s.memory.get() + layout::linear(layout::vram_segment, 0), 0,
                  0x10000);
    } else {
      clear_text_screen(s.memory.get());
    }
  }
  s.video_mode = number;
  s.memory[layout::bda_video_mode] = number;
  s.dac.load_default_palette();
}

uint16_t Machine::bios_read_display_combination(uint16_t bx) {
  report_service({0, 0x10, 0x1A00, bx, 0, 0, 0});
  // BL: the active display, 08h a VGA with a colour monitor; BH: none else.
  return state_->config.vga_present ? 0x0008 : bx;
}

// --- Mouse driver -------------------------------------------------------------------

platform::mouse::ResetResult Machine::mouse_reset() {
  report_service({0, 0x33, 0x0000, 0, 0, 0, 0});
  if (!state_->config.mouse_present) return {0, 0};
  BusGuard guard(*state_);
  return state_->mouse.reset();
}

platform::mouse::State Machine::mouse_read() {
  report_service({0, 0x33, 0x0003, 0, 0, 0, 0});
  check_switched_off();
  count_read();
  if (!state_->config.mouse_present) return {};
  BusGuard guard(*state_);
  return state_->mouse.read();
}

void Machine::mouse_set_position(uint16_t x, uint16_t y) {
  report_service({0, 0x33, 0x0004, 0, x, y, 0});
  if (!state_->config.mouse_present) return;
  BusGuard guard(*state_);
  state_->mouse.set_position(x, y);
}

void Machine::mouse_set_horizontal_range(uint16_t minimum, uint16_t maximum) {
  report_service({0, 0x33, 0x0007, 0, minimum, maximum, 0});
  if (!state_->config.mouse_present) return;
  BusGuard guard(*state_);
  state_->mouse.set_horizontal_range(minimum, maximum);
}

void Machine::mouse_set_vertical_range(uint16_t minimum, uint16_t maximum) {
  report_service({0, 0x33, 0x0008, 0, minimum, maximum, 0});
  if (!state_->config.mouse_present) return;
  BusGuard guard(*state_);
  state_->mouse.set_vertical_range(minimum, maximum);
}

}  // namespace machine
