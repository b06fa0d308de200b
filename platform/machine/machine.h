// The emulated PC: a 1 MB real-mode address space with DOS, the BIOS, a mouse
// driver, a VGA, the 8259 interrupt controller, the 8253 timer and a sound
// card at 0x220, with one clock for sound and time.
//
// The hosts build it from a MachineConfig, hook their outputs into it, feed
// it input and drive its time. The platform layer (platform/hosted/*.cpp) calls
// the processor and the services of the one Machine installed for the current
// scope (platform/installed_machine.h).
//
// Time. Machine time counts ticks (ticks_per_second in sound_card.h). It moves
// on only by rendering the card's output frames: render_audio() for an audio
// callback, advance_to()/advance_ms() for a headless run or a timer thread
// (their frames go to the audio sink). At each millisecond boundary of that
// stream the PIT is stepped and due interrupts are delivered, so register
// writes of an interrupt handler take effect exactly at the boundary.
//
// Threads. "Interrupts disabled" is the bus lock: interrupt delivery, on
// whatever thread renders, waits for it. The program's CLI takes it until STI;
// a lone port access takes it briefly; inside a handler CLI and STI only record
// the interrupt flag. Nothing is delivered while the program has interrupts
// disabled; an interrupt that fell due meanwhile comes right after STI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/far_ptr.h"
#include "platform/interrupts.h"
#include "platform/machine/cpu_model.h"
#include "platform/machine/exits.h"
#include "platform/machine/sound_card.h"

namespace machine {

class DosServices;
class BiosVideoServices;
class MouseServices;

// Conventional memory the program's own block gets at start, its PSP and
// load image included, as DOS gives a program all there is: the PC's memory
// ends that many paragraphs after the PSP, so a resize of the block to FFFFh
// answers exactly this number. The default is DOSBox 0.74's with its GUS
// enabled (PSP at 0195h, memory up to 9FFEh), also about what a plain DOS PC
// leaves; less is a PC with less memory, or more resident programs.
inline constexpr uint16_t default_free_paragraphs = 0x9E6A;
inline constexpr uint16_t min_free_paragraphs = 0x0010;  // its PSP
inline constexpr uint16_t max_free_paragraphs = default_free_paragraphs;

struct MachineConfig {
  bool mouse_present = true;  // false: no driver, INT 33h reset leaves AX 0
  uint16_t mouse_buttons = 2;
  bool vga_present = true;  // false: INT 10h AX=1A00h leaves BX alone
  CpuModel cpu = CpuModel::i80386;
  bool v86 = false;  // SMSW bit 0 set
  uint16_t free_paragraphs = default_free_paragraphs;
  bool card_present = true;  // false: nothing at 0x220 (reads give 0xFF)
  // Reads of ports or the mouse with no time passing in between before the
  // run is aborted ("spin without yield"); 0: never.
  uint32_t spin_limit = 10'000'000;
  // The host promises that one thread alone drives the machine: the program,
  // its interrupts, time and the host's own calls (a headless run). The bus
  // lock is then never taken. A host with an audio or timer thread leaves it
  // false.
  bool single_threaded = false;
};

// One port access as the program (or its interrupt handler) made it.
struct PortAccess {
  uint64_t timer_interrupts = 0;  // IRQ0 deliveries before the access
  bool output = false;
  uint16_t port = 0;
  uint16_t value = 0;
  uint8_t width = 8;  // 8 or 16
};

// One call of a DOS, BIOS video or mouse driver service, with the registers
// that name it (AX as the service is called, then BX, CX, DX and the segment
// register as far as the call uses them; the rest 0).
struct ServiceCall {
  uint64_t timer_interrupts = 0;
  uint8_t interrupt = 0;  // 0x10, 0x21 or 0x33
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t segment = 0;  // ES for 49h and 4Ah, DS for 3Fh into far memory
};

// One block of the DOS memory arena (the paragraphs after its control block).
struct ArenaBlock {
  uint16_t segment = 0;
  uint16_t paragraphs = 0;
  uint16_t owner = 0;  // 0: free; the program's blocks: its PSP segment
};

// Where audio frames rendered by advance_to() go (a WAV writer, a hash).
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // `stereo` holds `frames` interleaved left/right pairs, each frame lasting
  // `frame_ticks` machine ticks.
  virtual void write(const int16_t* stereo, uint32_t frames,
                     uint32_t frame_ticks) = 0;
};

// The clock the VGA's retrace follows. Without one the machine's own time is
// used and a poll of 0x3DA that sees no change advances machine time to the
// port's next edge (the headless rule). A window host gives its wall clock.
class VideoClock {
 public:
  virtual ~VideoClock() = default;
  // Display time, in machine ticks.
  virtual uint64_t now_ticks() = 0;
  // The program polled and saw no change: wait (sleep, pump events) towards
  // `tick`, the port's next edge. May return earlier; the program polls again.
  virtual void wait_until(uint64_t tick) = 0;
};

using ConsoleSink =
    std::function<void(const uint8_t* bytes, std::size_t count)>;
// Called for every retrace start in order, numbered from 1, on the program's
// thread when the program (or poll_video) sees it; several may come in a row
// after the program has not polled for a while.
using FrameHook = std::function<void(uint64_t frame)>;
using PortObserver = std::function<void(const PortAccess&)>;
using ServiceObserver = std::function<void(const ServiceCall&)>;

// Retrace timing: 25.175 MHz dot clock, 800 x 449 dots a frame (70.086 Hz),
// vertical blanking from line 400, the retrace pulse on lines 412 and 413.
inline constexpr uint64_t dot_clock_hz = 25'175'000;
inline constexpr uint64_t dots_per_line = 800;
inline constexpr uint64_t lines_per_frame = 449;
inline constexpr uint64_t dots_per_frame = dots_per_line * lines_per_frame;
inline constexpr uint64_t vblank_start_line = 400;
inline constexpr uint64_t retrace_start_line = 412;
inline constexpr uint64_t retrace_lines = 2;

// Audio frame length while no card is plugged in (44,100 Hz).
inline constexpr uint32_t silent_frame_ticks = 1120;

class Machine {
 public:
  explicit Machine(const MachineConfig& config = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineConfig& config() const;

  // --- Host hooks (set them before the program runs) -------------------
  void set_console_sink(ConsoleSink sink);  // default: bytes are dropped
  void set_audio_sink(AudioSink* sink);     // nullptr: frames are dropped
  void set_video_clock(VideoClock* clock);  // nullptr: machine time
  void set_frame_hook(FrameHook hook);
  void set_port_observer(PortObserver observer);
  void set_service_observer(ServiceObserver observer);
  // Replace the card at 0x220 (nullptr: none). The card of the config is
  // plugged in by the constructor.
  void plug_card(std::unique_ptr<SoundCard> card);
  SoundCard* card();

  // --- Time ---------------------------------------------------------------
  uint64_t now_ticks() const;
  uint64_t ms_elapsed() const;   // millisecond boundaries passed
  uint32_t frame_ticks() const;  // length of the next audio frame
  // Render exactly `frames` card frames into `stereo` (interleaved L/R),
  // advancing time; for an audio callback.
  void render_audio(int16_t* stereo, uint32_t frames);
  // Render frames until machine time reaches `tick`, sending them to the
  // audio sink.
  void advance_to(uint64_t tick);
  // Let `ms` more millisecond boundaries pass.
  void advance_ms(uint32_t ms);
  // Switch the machine off: the program's next wait point throws
  // SwitchedOff. Safe from any thread.
  void switch_off();
  bool switched_off() const;
  // Look at the display clock as a poll of 0x3DA would, firing the frame
  // hook for retrace starts not seen yet (for a host whose program is busy).
  void poll_video();

  // --- Input (from the host) ------------------------------------------------
  // In the driver's 320 x 200 pixel units, clamped to its ranges.
  void set_mouse_position(int x, int y);
  void move_mouse(int dx, int dy);
  // The host's buttons (bit 0 left, 1 right, 2 middle), given again at every
  // press and release in the order they came: a press released before the
  // program's next read of the buttons still shows in that read.
  void set_mouse_buttons(uint16_t buttons);
  // Where the driver's cursor is now (the next read's x and y).
  struct MousePosition {
    int x = 0;
    int y = 0;
  };
  MousePosition mouse_position() const;
  // A key press: IRQ 1 (nothing reaches the program while it is masked).
  void press_key(uint8_t scan_code);
  uint32_t keys_received() const;  // key presses the BIOS handler took

  // --- Read-out ------------------------------------------------------------
  std::span<const uint8_t, 64000> vram() const;  // A000:0000
  std::span<const uint8_t, 768> dac() const;     // 256 x RGB, 6-bit values
  uint8_t video_mode() const;
  uint64_t frames() const;            // retrace starts seen by the program
  uint64_t timer_interrupts() const;  // IRQ0 deliveries
  uint32_t bios_ticks() const;        // 0040:006C
  uint8_t pic_mask() const;
  uint8_t pic_in_service() const;
  uint8_t pic_requests() const;
  uint32_t pit_divisor() const;  // 1..65,536
  std::vector<ArenaBlock> arena() const;
  uint16_t open_files() const;
  // The whole address space (1 MB plus the wrap area and slack), for tests
  // and tools.
  std::span<uint8_t> memory();

  // --- The processor, behind platform/ports.h, interrupts.h and cpu.h -----
  // (ports: machine_ports.cpp; the rest: machine_cpu.cpp)
  uint8_t port_in8(uint16_t port);
  uint16_t port_in16(uint16_t port);
  void port_out8(uint16_t port, uint8_t value);
  void port_out16(uint16_t port, uint16_t value);

  void disable_interrupts();
  void enable_interrupts();
  platform::FarPtr handler_address(platform::InterruptHandler handler);
  void chain_interrupt(platform::FarPtr previous);

  uint16_t read_flags();
  void write_flags(uint16_t flags);
  uint16_t store_machine_status_word();

  // Places a constant object of the program image (platform/far_ptr.h).
  platform::FarPtr far_constant(const uint8_t* data, uint32_t size);

  // --- The services behind platform/dos.h, bios_video.h and mouse.h ------
  // One object each over the machine's state, in their own files.
  DosServices& dos();
  BiosVideoServices& bios_video();
  MouseServices& mouse_driver();

  struct State;

 private:
  // Time (machine_clock.cpp).
  uint32_t render_until_boundary(int16_t* stereo, uint32_t frames);
  void pass_time(uint64_t tick);
  void render_pending();
  void millisecond_boundary();
  // Interrupts (machine_cpu.cpp).
  void deliver_pending();
  void enter_vector(uint8_t vector);
  platform::FarPtr read_vector_entry(uint8_t vector) const;
  void call_far(platform::FarPtr address);
  // The bus (machine_ports.cpp): the port calls' slow paths, then the
  // devices.
  uint8_t bus_in8(uint16_t port);
  void bus_out8(uint16_t port, uint8_t value);
  void bus_out16(uint16_t port, uint16_t value);
  uint8_t bus_read8(uint16_t port);
  void bus_write8(uint16_t port, uint8_t value);
  uint8_t read_input_status();
  uint8_t observe_display(uint64_t tick);
  void report_port(bool output, uint16_t port, uint16_t value, uint8_t width);
  // Chooses the port path (machine_ports.cpp): straight to a Gf1 on a
  // single-threaded machine without a port observer.
  void choose_port_path();
  // The BIOS's handlers (machine_bios.cpp).
  void install_bios();
  static void bios_timer(Machine& m);
  static void bios_keyboard(Machine& m);
  static void bios_iret(Machine& m);

  std::unique_ptr<State> state_;
};

}  // namespace machine
