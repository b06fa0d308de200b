// The machine's core: construction, time and rendering, the bus lock and
// interrupt delivery, the far functions behind the vectors, the installer.
#include "platform/machine/machine.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/machine/cpu_model.h"
#include "platform/machine/far_check.h"
#include "platform/machine/gf1.h"
#include "platform/machine/machine_state.h"

namespace platform {
// The address space the far calls reach: the installed machine's.
uint8_t* hosted_address_space = nullptr;

void far_range_fault(FarPtr p, uint32_t count, const char* what) {
  machine::report_far_range_fault(p, count, what);
}
}  // namespace platform

namespace machine {

constinit thread_local ThreadContext this_thread;


void fail(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::fputs("machine: ", stderr);
  std::vfprintf(stderr, format, arguments);
  std::fputc('\n', stderr);
  va_end(arguments);
  std::abort();
}

void report_far_range_fault(platform::FarPtr p, uint32_t count, const char* what) {
  fail("%s %04X:%04X + %u bytes runs past the end of its segment", what,
       p.segment, p.offset, count);
}

namespace detail {
Machine* installed = nullptr;

void no_machine_installed() { fail("no machine is installed"); }
}  // namespace detail

namespace {

using detail::installed;

const MachineConfig& checked(const MachineConfig& config) {
  if (config.free_paragraphs < min_free_paragraphs ||
      config.free_paragraphs > max_free_paragraphs) {
    throw std::invalid_argument("free conventional memory out of range");
  }
  return config;
}

// A handler entered as the hardware enters one: interrupts disabled inside.
class HandlerScope {
 public:
  HandlerScope() : saved_if_(this_thread.handler_if) {
    ++this_thread.handler_depth;
    this_thread.handler_if = false;
  }
  ~HandlerScope() {
    this_thread.handler_if = saved_if_;
    --this_thread.handler_depth;
  }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;

 private:
  bool saved_if_;
};

}  // namespace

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
  if (this_thread.program_cli) release_program_lock();
  if (installed == this) {
    installed = nullptr;
    platform::hosted_address_space = nullptr;
  }
}

const MachineConfig& Machine::config() const { return state_->config; }

void Machine::set_console_sink(ConsoleSink sink) {
  state_->console = std::move(sink);
}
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
  choose_port_path();
}
void Machine::set_service_observer(ServiceObserver observer) {
  state_->service_observer = std::move(observer);
}
void Machine::plug_card(std::unique_ptr<SoundCard> card) {
  BusGuard guard(*state_);
  render_pending();
  state_->card = std::move(card);
  choose_port_path();
}
SoundCard* Machine::card() {
  BusGuard guard(*state_);
  render_pending();
  return state_->card.get();
}

// --- Time -------------------------------------------------------------------

uint64_t Machine::now_ticks() const { return state_->now_ticks.load(); }
uint64_t Machine::ms_elapsed() const { return state_->ms_elapsed.load(); }

uint32_t Machine::frame_ticks() const {
  BusGuard guard(*state_);
  const SoundCard* card = state_->card.get();
  const uint32_t ticks = card != nullptr ? card->frame_ticks() : 0;
  return ticks != 0 ? ticks : silent_frame_ticks;
}

// Renders up to `frames` frames, stopping at the next millisecond boundary
// (which it then passes); returns the frames rendered.
uint32_t Machine::render_until_boundary(int16_t* stereo, uint32_t frames) {
  State& s = *state_;
  BusGuard guard(s);
  render_pending();
  uint32_t ticks = s.card != nullptr ? s.card->frame_ticks() : 0;
  if (ticks == 0) ticks = silent_frame_ticks;
  const uint64_t now = s.now_ticks.load(std::memory_order_relaxed);
  const uint64_t to_boundary = s.next_ms_tick - now;
  const uint32_t count = static_cast<uint32_t>(
      std::min<uint64_t>(frames, (to_boundary + ticks - 1) / ticks));
  if (s.card != nullptr) {
    s.card->render(stereo, count);
  } else {
    std::memset(stereo, 0, count * 2 * sizeof(int16_t));
  }
  s.now_ticks.store(now + static_cast<uint64_t>(count) * ticks);
  if (now + static_cast<uint64_t>(count) * ticks >= s.next_ms_tick) {
    millisecond_boundary();
  }
  return count;
}

// Moves time on, frame by frame of the card's grid, to the first frame end
// at or after `tick`, passing the millisecond boundaries on the way; the
// frames are only counted. They are the same frames the card would have
// rendered, since every access to the card renders them first.
void Machine::pass_time(uint64_t tick) {
  State& s = *state_;
  BusGuard guard(s);
  while (true) {
    const uint64_t now = s.now_ticks.load(std::memory_order_relaxed);
    if (now >= tick) break;
    uint32_t ticks = s.card != nullptr ? s.card->frame_ticks() : 0;
    if (ticks == 0) ticks = silent_frame_ticks;
    if (s.pending_frames != 0 && ticks != s.pending_frame_ticks) render_pending();
    const uint64_t span = std::min(tick, s.next_ms_tick) - now;
    const uint64_t count = (span + ticks - 1) / ticks;
    s.pending_frames += count;
    s.pending_frame_ticks = ticks;
    const uint64_t reached = now + count * ticks;
    s.now_ticks.store(reached);
    if (reached >= s.next_ms_tick) millisecond_boundary();
  }
}

// Renders the frames time has passed since the card was last rendered and
// hands them to the audio sink.
void Machine::render_pending() {
  State& s = *state_;
  if (s.pending_frames == 0) return;  // read under the bus lock by every caller
  BusGuard guard(s);
  const uint32_t capacity = static_cast<uint32_t>(s.render_buffer.size() / 2);
  while (s.pending_frames > 0) {
    const uint32_t count =
        static_cast<uint32_t>(std::min<uint64_t>(s.pending_frames, capacity));
    if (s.card != nullptr) {
      s.card->render(s.render_buffer.data(), count);
    } else if (s.audio_sink != nullptr) {
      std::memset(s.render_buffer.data(), 0, count * 2 * sizeof(int16_t));
    }
    s.pending_frames -= count;
    if (s.audio_sink != nullptr) {
      s.audio_sink->write(s.render_buffer.data(), count, s.pending_frame_ticks);
    }
  }
}

void Machine::millisecond_boundary() {
  State& s = *state_;
  s.ms_elapsed.fetch_add(1);
  s.next_ms_tick += ticks_per_ms;
  const uint32_t periods = s.pit.step_ms();
  for (uint32_t i = 0; i < periods; ++i) {
    s.pic.raise(0);
    deliver_pending();
  }
}

void Machine::render_audio(int16_t* stereo, uint32_t frames) {
  while (frames > 0) {
    const uint32_t done = render_until_boundary(stereo, frames);
    stereo += 2 * done;
    frames -= done;
  }
}

void Machine::advance_to(uint64_t tick) {
  pass_time(tick);
  BusGuard guard(*state_);
  render_pending();
}

void Machine::advance_ms(uint32_t ms) {
  advance_to((state_->ms_elapsed.load() + ms) * ticks_per_ms);
}

void Machine::switch_off() { state_->switched_off.store(true); }
bool Machine::switched_off() const { return state_->switched_off.load(); }

// --- Interrupts -------------------------------------------------------------

void Machine::deliver_pending() {
  // One handler at a time, and none while the program on this thread has
  // interrupts disabled (its STI delivers).
  if (this_thread.handler_depth > 0 || this_thread.program_cli) return;
  State& s = *state_;
  BusGuard guard(s);
  while (true) {
    const int irq = s.pic.next_deliverable();
    if (irq < 0) break;
    s.pic.acknowledge(irq);
    if (irq == 0) s.timer_interrupts.fetch_add(1);
    enter_vector(static_cast<uint8_t>(s.pic.vector_base() + irq));
  }
}

platform::FarPtr Machine::read_vector_entry(uint8_t vector) const {
  const uint8_t* entry = state_->memory.get() + vector * 4u;
  return {static_cast<uint16_t>(entry[2] | entry[3] << 8),
          static_cast<uint16_t>(entry[0] | entry[1] << 8)};
}

void Machine::enter_vector(uint8_t vector) {
  const platform::FarPtr address = read_vector_entry(vector);
  HandlerScope scope;
  call_far(address);
}

void Machine::call_far(platform::FarPtr address) {
  const State& s = *state_;
  const uint32_t linear = platform::linear_address(address);
  for (std::size_t i = 0; i < s.far_function_count; ++i) {
    const FarFunction& f = s.far_functions[i];
    if (f.linear != linear) continue;
    if (f.program != nullptr) {
      f.program();
    } else {
      f.bios(*this);
    }
    return;
  }
  fail("no handler at %04X:%04X, where an interrupt entered", address.segment,
       address.offset);
}

void Machine::disable_interrupts() {
  if (this_thread.handler_depth > 0) {
    this_thread.handler_if = false;
    return;
  }
  if (this_thread.program_cli) return;
  if (this_thread.lock_depth++ == 0) state_->lock();
  this_thread.program_cli = true;
  state_->program_if = false;
}

void Machine::enable_interrupts() {
  if (this_thread.handler_depth > 0) {
    this_thread.handler_if = true;
    return;
  }
  if (!this_thread.program_cli) return;
  release_program_lock();
  deliver_pending();
}

void Machine::release_program_lock() {
  if (!this_thread.program_cli) return;
  this_thread.program_cli = false;
  state_->program_if = true;
  if (--this_thread.lock_depth == 0) state_->unlock();
}

platform::FarPtr Machine::handler_address(platform::InterruptHandler handler) {
  State& s = *state_;
  BusGuard guard(s);
  for (std::size_t i = 0; i < s.far_function_count; ++i) {
    if (s.far_functions[i].program == handler) {
      const uint32_t linear = s.far_functions[i].linear;
      return {layout::handler_segment,
              static_cast<uint16_t>(linear - layout::handler_segment * 16u)};
    }
  }
  if (s.program_handlers == layout::handler_slots ||
      s.far_function_count == s.far_functions.size()) {
    fail("more than %u interrupt handlers", layout::handler_slots);
  }
  const uint16_t offset = static_cast<uint16_t>(s.program_handlers++ * 4);
  const uint32_t linear = layout::linear(layout::handler_segment, offset);
  s.memory[linear] = 0xCF;  // IRET, for anyone who looks
  s.far_functions[s.far_function_count++] = FarFunction{linear, handler, nullptr};
  return {layout::handler_segment, offset};
}

void Machine::chain_interrupt(platform::FarPtr previous) {
  BusGuard guard(*state_);
  HandlerScope scope;
  call_far(previous);
}

// --- Processor ----------------------------------------------------------------

uint16_t Machine::read_flags() {
  const State& s = *state_;
  const bool interrupts = this_thread.handler_depth > 0 ? this_thread.handler_if
                                                        : s.program_if;
  const uint16_t loaded = static_cast<uint16_t>(
      (s.flags & ~flag_interrupt) | (interrupts ? flag_interrupt : 0));
  return flags_as_read(s.config.cpu, loaded);
}

void Machine::write_flags(uint16_t flags) {
  if (this_thread.handler_depth == 0) state_->flags = flags;
  if ((flags & flag_interrupt) != 0) {
    enable_interrupts();
  } else {
    disable_interrupts();
  }
}

uint16_t Machine::store_machine_status_word() {
  return machine_status_word(state_->config.cpu, state_->config.v86);
}

// --- The program image ----------------------------------------------------------

// The program's constant objects lie in its load image, which DOS loads right
// behind the PSP inside the program's block: each is placed there, from a
// paragraph boundary, the first time the program asks for it, and must fit
// the block as it is then (start-up's shrink keeps the image).
platform::FarPtr Machine::far_constant(const uint8_t* data, uint32_t size) {
  State& s = *state_;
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
  const uint32_t paragraphs = (size + 15) / 16;
  const uint16_t psp = s.arena.program_psp();
  const uint32_t block_end = uint32_t{psp} + s.arena.block_paragraphs(psp);
  if (s.constant_count == s.constants.size() ||
      s.next_constant_segment + paragraphs > block_end) {
    fail("the program image has no room for %u more bytes in the program's block "
         "of 0x%X paragraphs at %04X",
         size, s.arena.block_paragraphs(psp), psp);
  }
  const uint16_t segment = s.next_constant_segment;
  std::memcpy(s.memory.get() + segment * 16u, data, size);
  s.constants[s.constant_count++] = FarConstant{data, size, segment};
  s.next_constant_segment = static_cast<uint16_t>(segment + paragraphs);
  return {segment, 0};
}

// --- Read-out -----------------------------------------------------------------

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

// --- Input --------------------------------------------------------------------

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
void Machine::press_key(uint8_t scan_code) {
  {
    BusGuard guard(*state_);
    state_->keyboard_data = scan_code;
    state_->pic.raise(1);
  }
  deliver_pending();
}
uint32_t Machine::keys_received() const {
  return state_->keys_received.load();
}

// --- Installer ------------------------------------------------------------------

Installer::Installer(Machine& machine)
    : previous_(installed), previous_memory_(platform::hosted_address_space) {
  installed = &machine;
  platform::hosted_address_space = machine.memory().data();
}

Installer::~Installer() {
  installed = previous_;
  platform::hosted_address_space = previous_memory_;
}


}  // namespace machine
