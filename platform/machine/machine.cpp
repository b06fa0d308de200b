// The machine's core: construction, the host hooks, the program image, the
// read-outs and the host's input. Time is in machine_clock.cpp, the processor
// and interrupt delivery in machine_cpu.cpp, the port bus in
// machine_ports.cpp.
#include "platform/machine/machine.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/machine/far_check.h"
#include "platform/machine/gf1.h"
#include "platform/machine/machine_state.h"

namespace machine {

// Sets up the emulated PC and gives the host its handles on it. Everything works on one State that
// a rendering thread may be using too, so calls that touch the card, the interrupt controller, the
// timer or the mouse take a BusGuard first. Swapping the card or the audio sink renders the time
// already passed before the old one goes. A bad configuration throws, while a broken rule at run
// time ends the process through fail().
void fail(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::fputs("machine: ", stderr);
  std::vfprintf(stderr, format, arguments);
  std::fputc('\n', stderr);
  va_end(arguments);
  std::abort();
}

void report_far_range_fault(platform::FarPtr p, uint32_t count,
                            const char* what) {
  fail("%s %04X:%04X + %u bytes runs past the end of its segment", what,
       p.segment, p.offset, count);
}

namespace {

// Called from State's initialiser list, so a bad count throws out of the Machine constructor. Both
// limits are allowed: 0x0010 passes, 0x000F throws.
const MachineConfig& checked(const MachineConfig& config) {
  if (config.free_paragraphs < min_free_paragraphs ||
      config.free_paragraphs > max_free_paragraphs) {
    throw std::invalid_argument("free conventional memory out of range");
  }
  return config;
}

}  // namespace

// The arena is built on memory.get(), so State has to declare memory before arena: members
// initialise in declaration order, whatever the order of this list.
Machine::State::State(const MachineConfig& c)
    : config(checked(c)),
      memory(allocate_zeroed(layout::memory_bytes)),
      mouse(c.mouse_buttons),
      arena(memory.get(), layout::arena_segment, layout::program_psp,
            c.free_paragraphs),
      lock_bus(!c.single_threaded) {}

Machine::Machine(const MachineConfig& config)
    : state_(std::make_unique<State>(config)) {
  install_bios();
  state_->dac.load_default_palette();
  if (config.card_present) state_->card = std::make_unique<Gf1>();
  choose_port_path();
}

Machine::~Machine() {
  // A program that ended with interrupts disabled leaves the lock held.
  if (this_thread.program_cli) state_->release_program_lock();
}

const MachineConfig& Machine::config() const { return state_->config; }

void Machine::set_console_sink(ConsoleSink sink) {
  state_->console = std::move(sink);
}
// The bare pointer is kept, so a sink must live until another one or nullptr replaces it; the old
// sink can still receive frames during this call.
void Machine::set_audio_sink(AudioSink* sink) {
  BusGuard guard(*state_);
  render_pending();  // what time has passed goes to the sink it passed under
  state_->audio_sink = sink;
}
void Machine::set_video_clock(VideoClock* clock) {
  state_->video_clock = clock;
}
void Machine::set_frame_hook(FrameHook hook) {
  state_->frame_hook = std::move(hook);
}
void Machine::set_port_observer(PortObserver observer) {
  BusGuard guard(*state_);
  state_->port_observer = std::move(observer);
  // A direct path to the card would bypass a new observer; taking the observer away may allow that
  // path again.
  choose_port_path();
}
void Machine::set_service_observer(ServiceObserver observer) {
  state_->service_observer = std::move(observer);
}
void Machine::plug_card(std::unique_ptr<SoundCard> card) {
  BusGuard guard(*state_);
  render_pending();
  // Destroys the old card, so a pointer that card() gave out earlier is dead from here on and the
  // port path must be chosen anew.
  state_->card = std::move(card);
  choose_port_path();
}
SoundCard* Machine::card() {
  BusGuard guard(*state_);
  render_pending();
  return state_->card.get();
}

// --- The program image
// ----------------------------------------------------------

// The program's constant objects lie in its load image, which DOS loads right
// behind the PSP inside the program's block: each is placed there, from a
// paragraph boundary, the first time the program asks for it, and must fit
// the block as it is then (start-up's shrink keeps the image).
platform::FarPtr Machine::far_constant(const uint8_t* data, uint32_t size) {
  State& s = *state_;
  // Looked up by address, so asking again for the same object gives the same segment and takes no
  // more room.
  for (std::size_t i = 0; i < s.constant_count; ++i) {
    const FarConstant& c = s.constants[i];
    if (c.data != data) continue;
    if (c.size != size) {
      fail("constant object %p placed with %u bytes, now asked for with %u",
           static_cast<const void*>(data), c.size, size);
    }
    return {c.segment, 0};
  }
  if (size > 0x10000) fail("constant object of %u bytes is over 64 KB", size);
  // Rounded up so that the next object can also begin at offset 0: 16 bytes take 1 paragraph, 17
  // take 2. Size 0 takes a table entry but no paragraph.
  const uint32_t paragraphs = (size + 15) / 16;
  const uint16_t psp = s.arena.program_psp();
  // First paragraph behind the block, worked out on each call because the program may have resized
  // it. A PSP at 0195h with 9E6Ah paragraphs gives 9FFFh.
  const uint32_t block_end = uint32_t{psp} + s.arena.block_paragraphs(psp);
  if (s.constant_count == s.constants.size() ||
      s.next_constant_segment + paragraphs > block_end) {
    fail(
        "the program image has no room for %u more bytes in the program's "
        "block "
        "of 0x%X paragraphs at %04X",
        size, s.arena.block_paragraphs(psp), psp);
  }
  const uint16_t segment = s.next_constant_segment;
  std::memcpy(s.memory.get() + segment * 16u, data, size);
  s.constants[s.constant_count++] = FarConstant{data, size, segment};
  s.next_constant_segment = static_cast<uint16_t>(segment + paragraphs);
  return {segment, 0};
}

// --- Read-out
// -----------------------------------------------------------------

std::span<const uint8_t, 64000> Machine::vram() const {
  return std::span<const uint8_t, 64000>(
      state_->memory.get() + layout::linear(layout::vram_segment, 0), 64000);
}
std::span<const uint8_t, 768> Machine::dac() const {
  return std::span<const uint8_t, 768>(state_->dac.rgb());
}
uint8_t Machine::video_mode() const { return state_->video_mode; }
uint64_t Machine::frames() const { return state_->frames_hooked; }
uint64_t Machine::timer_interrupts() const {
  return state_->timer_interrupts.load();
}
uint32_t Machine::bios_ticks() const {
  // bios_timer stores the count byte by byte. Without the guard, a read during the step from
  // 0x0000FFFF to 0x00010000 could find the low word already 0 and the high word not yet 1.
  BusGuard guard(*state_);
  uint32_t ticks;
  std::memcpy(&ticks, state_->memory.get() + layout::bda_ticks, 4);
  return ticks;
}
uint8_t Machine::pic_mask() const {
  BusGuard guard(*state_);
  return state_->pic.mask();
}
uint8_t Machine::pic_in_service() const {
  BusGuard guard(*state_);
  return state_->pic.in_service();
}
uint8_t Machine::pic_requests() const {
  BusGuard guard(*state_);
  return state_->pic.requests();
}
uint32_t Machine::pit_divisor() const {
  BusGuard guard(*state_);
  return state_->pit.divisor();
}
std::vector<ArenaBlock> Machine::arena() const {
  return state_->arena.blocks();
}
uint16_t Machine::open_files() const { return state_->files.open_count(); }
std::span<uint8_t> Machine::memory() {
  return {state_->memory.get(), layout::memory_bytes};
}

// --- Input
// --------------------------------------------------------------------

void Machine::set_mouse_position(int x, int y) {
  BusGuard guard(*state_);
  state_->mouse.set_position(x, y);
}
void Machine::move_mouse(int dx, int dy) {
  BusGuard guard(*state_);
  state_->mouse.move(dx, dy);
}
void Machine::set_mouse_buttons(uint16_t buttons) {
  BusGuard guard(*state_);
  state_->mouse.set_buttons(buttons);
}
Machine::MousePosition Machine::mouse_position() const {
  BusGuard guard(*state_);
  return {state_->mouse.x(), state_->mouse.y()};
}
void Machine::press_key(uint8_t scan_code) {
  {
    BusGuard guard(*state_);
    // Stored before IRQ 1 is raised, so the handler finds the code in place. There is room for
    // one: a second press before that read replaces the first.
    state_->keyboard_data = scan_code;
    state_->pic.raise(1);
  }
  // The guard's scope has ended, so handlers do not run inside it.
  deliver_pending();
}
// bios_keyboard does the counting, so this stands still while the program's own INT 9 handler does
// not chain to it.
uint32_t Machine::keys_received() const { return state_->keys_received.load(); }

}  // namespace machine
