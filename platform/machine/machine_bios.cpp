// The BIOS of the machine: the vector table and data area at power-on and the
// BIOS's own interrupt handlers. The services the program calls are in
// dos_services.cpp, bios_video_services.cpp and mouse_services.cpp.
#include "platform/machine/bios_video_services.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_state.h"

namespace machine {

namespace {

// Lays out low memory as a PC has it after power-on and supplies the handlers its vectors name.
// Each BIOS entry is an IRET byte in memory plus a far_functions record that ties its linear
// address to a C++ function. The timer and keyboard handlers are entered through vectors 8 and 9,
// and both finish by telling the interrupt controller they are done.
void put16(uint8_t* memory, uint32_t at, uint16_t value) {
  memory[at] = static_cast<uint8_t>(value);
  memory[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint32_t get32(const uint8_t* memory, uint32_t at) {
  // The top byte is cast before its shift, since 0x80 or more shifted by 24 does not fit an int.
  return static_cast<uint32_t>(memory[at]) | memory[at + 1] << 8 |
         memory[at + 2] << 16 | static_cast<uint32_t>(memory[at + 3]) << 24;
}

void put32(uint8_t* memory, uint32_t at, uint32_t value) {
  put16(memory, at, static_cast<uint16_t>(value));
  put16(memory, at + 2, static_cast<uint16_t>(value >> 16));
}

void set_vector(uint8_t* memory, uint8_t vector, uint16_t segment,
                uint16_t offset) {
  // Offset first, then segment: vector 0x21 has them at 0x84 and 0x86.
  put16(memory, vector * 4u, offset);
  put16(memory, vector * 4u + 2, segment);
}

}  // namespace

void Machine::install_bios() {
  State& s = *state_;
  uint8_t* memory = s.memory.get();
  auto add = [&](uint16_t segment, uint16_t offset, void (*bios)(Machine&)) {
    const uint32_t linear = layout::linear(segment, offset);
    memory[linear] = 0xCF;  // IRET
    s.far_functions[s.far_function_count++] =
        FarFunction{linear, nullptr, bios};
  };
  add(layout::bios_segment, layout::bios_iret_offset, bios_iret);
  add(layout::bios_segment, layout::bios_timer_offset, bios_timer);
  add(layout::bios_segment, layout::bios_keyboard_offset, bios_keyboard);
  // Has an address of its own but does nothing when entered; the INT 10h services themselves are
  // answered elsewhere.
  add(layout::bios_segment, layout::bios_video_offset, bios_iret);
  add(layout::dos_entry_segment, 0, bios_iret);
  // Must run before the specific vectors below, which it would overwrite. INT 1Ch keeps this
  // default, so bios_timer has a valid target until the program hooks it.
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
  // The stored count stays below ticks_per_day: the tick that would reach it stores 0 and sets the
  // midnight flag.
  if (ticks >= layout::ticks_per_day) {
    ticks = 0;
    memory[layout::bda_midnight] = 1;
  }
  put32(memory, layout::bda_ticks, ticks);
  m.call_far(m.read_vector_entry(0x1C));  // the user timer tick, INT 1Ch
  // End of interrupt, sent after the user tick returns; without it the controller would hold back
  // further timer interrupts.
  m.port_out8(0x20, 0x20);
}

void Machine::bios_keyboard(Machine& m) {
  m.port_in8(0x60);
  m.state_->keys_received.fetch_add(1);
  m.port_out8(0x20, 0x20);
}

void Machine::bios_iret(Machine&) {}

}  // namespace machine
