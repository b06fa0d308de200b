// The inside of a Machine, shared by its .cpp files (not for the hosts).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/machine/address_space.h"
#include "platform/machine/bios_video_services.h"
#include "platform/machine/dos_arena.h"
#include "platform/machine/dos_files.h"
#include "platform/machine/dos_services.h"
#include "platform/machine/gf1.h"
#include "platform/machine/machine.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/mouse_services.h"
#include "platform/machine/pic.h"
#include "platform/machine/pit.h"
#include "platform/machine/vga.h"
#include "platform/machine/zeroed_memory.h"

namespace machine {

// What a thread is doing with the machine: how deep it holds the bus lock,
// whether the program on it has disabled interrupts, whether it is inside an
// interrupt handler (and the interrupt flag that handler last set).
struct ThreadContext {
  int lock_depth = 0;
  bool program_cli = false;
  int handler_depth = 0;
  bool handler_if = false;
};
// Constant-initialised, so other files reach it without an init check.
extern constinit thread_local ThreadContext this_thread;

// A host function at a far address: the BIOS's own handlers or a handler of
// the program.
struct FarFunction {
  uint32_t linear = 0;
  platform::InterruptHandler program = nullptr;
  void (*bios)(Machine&) = nullptr;
};

struct FarConstant {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  uint16_t segment = 0;
};

struct Machine::State {
  explicit State(const MachineConfig& c);

  MachineConfig config;
  ZeroedBytes memory;

  // Devices.
  Pic pic;
  Pit pit;
  Dac dac;
  MouseDriver mouse;
  DosArena arena;
  DosFiles files;
  std::unique_ptr<SoundCard> card;
  // The card again when the port path may go straight to it (see
  // choose_port_path): single-threaded, no port observer, a Gf1.
  Gf1* direct_card = nullptr;
  // No card and no port observer: a write to the card's ports reaches
  // nothing and is dropped at once, as fast as the direct path's.
  bool card_ports_void = false;
  uint8_t keyboard_data = 0;  // port 0x60
  std::atomic<uint32_t> keys_received{0};

  // The services the program calls.
  DosServices dos{*this};
  BiosVideoServices bios_video{*this};
  MouseServices mouse_services{*this};

  // The processor.
  uint16_t flags = 0x0202;  // as loaded; IF tracks the program's CLI/STI
  bool program_if = true;

  // The bus lock (see machine.h), not taken on a single-threaded machine,
  // and the far functions behind the vectors.
  std::mutex bus;
  const bool lock_bus;
  void lock() {
    if (lock_bus) bus.lock();
  }
  void unlock() {
    if (lock_bus) bus.unlock();
  }
  std::array<FarFunction, 8 + layout::handler_slots> far_functions{};
  std::size_t far_function_count = 0;
  uint16_t program_handlers = 0;

  // Time. now_ticks and ms_elapsed are written under the bus lock.
  std::atomic<uint64_t> now_ticks{0};
  std::atomic<uint64_t> ms_elapsed{0};
  uint64_t next_ms_tick = ticks_per_ms;
  std::atomic<uint64_t> timer_interrupts{0};
  std::atomic<bool> switched_off{false};
  // Frames that time has passed but the card has not rendered yet, all of
  // pending_frame_ticks each: the card is caught up before any access to it
  // and before its output is handed on (render_pending).
  uint64_t pending_frames = 0;
  uint32_t pending_frame_ticks = 0;
  std::array<int16_t, 2 * 4096> render_buffer{};

  // Display.
  uint64_t frames_hooked = 0;  // retrace starts the frame hook was told of
  uint64_t frames_polled = 0;  // retrace starts the program's polls saw
  uint8_t last_status = 0;
  uint8_t video_mode = 0x03;

  // Waiting without time passing.
  uint64_t spin_reads = 0;
  uint64_t spin_time = 0;

  // Host hooks.
  ConsoleSink console;
  AudioSink* audio_sink = nullptr;
  VideoClock* video_clock = nullptr;
  FrameHook frame_hook;
  PortObserver port_observer;
  ServiceObserver service_observer;

  std::array<FarConstant, 16> constants{};
  std::size_t constant_count = 0;
  uint16_t next_constant_segment = layout::program_psp + layout::psp_paragraphs;

  // Hands a service call to the service observer, stamped with the timer
  // interrupts so far (machine_ports.cpp).
  void report_service(const ServiceCall& call);
  // A wait point of the program: throws SwitchedOff once the machine is
  // switched off, outside interrupt handlers (machine_ports.cpp).
  void check_switched_off();
  // One more read with no time passing; past the spin limit the run stops
  // (machine_ports.cpp).
  void count_read();
  // Ends the program's CLI: the interrupt flag set again and the bus lock
  // given back (machine_cpu.cpp).
  void release_program_lock();
};

// Holds the bus lock for a scope, once per thread.
class BusGuard {
 public:
  explicit BusGuard(Machine::State& s) : s_(s) {
    if (this_thread.lock_depth++ == 0) s_.lock();
  }
  ~BusGuard() {
    if (--this_thread.lock_depth == 0) s_.unlock();
  }
  BusGuard(const BusGuard&) = delete;
  BusGuard& operator=(const BusGuard&) = delete;

 private:
  Machine::State& s_;
};

// Prints "machine: <message>" and aborts.
[[noreturn]] void fail(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

}  // namespace machine
