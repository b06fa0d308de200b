// The port bus: the PIC, the PIT, the keyboard data port, the VGA and the
// card at 0x220; the retrace status computed from the display clock; the
// program's wait points.
#include <cstdio>

#include "platform/machine/gf1.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_state.h"

namespace machine {

namespace {

constexpr uint16_t card_base = gf1_base_port;

// 0x220..0x22F and 0x320..0x32F: offsets 0x000..0x00F and 0x100..0x10F.
constexpr bool card_port(uint16_t port) {
  // The subtraction wraps in 16 bits, so ports below the base fail as well. Port 0x325 gives
  // 0x105, which the mask turns to 0; port 0x230 gives 0x010, which survives the mask, and 0x21F
  // gives 0xFFFF.
  return (static_cast<uint16_t>(port - card_base) & 0xFEF0) == 0;
}

}  // namespace

// The choice is stored and not made anew at each access, so this has to run again whenever the
// card or the port observer changes. A card that is not a Gf1 leaves direct_card null and is
// reached through the bus.
void Machine::choose_port_path() {
  State& s = *state_;
  s.direct_card = !s.lock_bus && !s.port_observer
                      ? dynamic_cast<Gf1*>(s.card.get())
                      : nullptr;
  s.card_ports_void = s.card == nullptr && !s.port_observer;
}

void Machine::report_port(bool output, uint16_t port, uint16_t value,
                          uint8_t width) {
  State& s = *state_;
  if (!s.port_observer) return;
  s.port_observer(
      PortAccess{s.timer_interrupts.load(), output, port, value, width});
}

void Machine::State::report_service(const ServiceCall& call) {
  if (!service_observer) return;
  ServiceCall stamped = call;
  stamped.timer_interrupts = timer_interrupts.load();
  service_observer(stamped);
}

void Machine::State::check_switched_off() {
  // A handler is never cut short by the exception; the program meets it at its next wait point
  // outside one.
  if (this_thread.handler_depth > 0 || !switched_off.load()) return;
  // The program's CLI holds the bus lock without a guard object, so unwinding alone would leave it
  // locked.
  release_program_lock();
  throw SwitchedOff{};
}

void Machine::State::count_read() {
  // The count starts afresh as soon as the clock has moved. With a limit of 3 the fourth read at
  // one tick fails; a limit of 0 turns the check off.
  const uint64_t now = now_ticks.load();
  if (now != spin_time) {
    spin_time = now;
    spin_reads = 0;
  }
  if (config.spin_limit != 0 && ++spin_reads > config.spin_limit) {
    fail("spin without yield: %llu reads with no time passing",
         static_cast<unsigned long long>(spin_reads));
  }
}

uint8_t Machine::bus_read8(uint16_t port) {
  State& s = *state_;
  if (card_port(port)) {
    if (s.card == nullptr) return 0xFF;
    if (s.pending_frames != 0) render_pending();
    return s.card->read8(static_cast<uint16_t>(port - card_base));
  }
  switch (port) {
    case 0x20:
      return s.pic.read_command();
    case 0x21:
      return s.pic.read_data();
    case 0x40:
    case 0x41:
    case 0x42:
      return s.pit.read_counter(port - 0x40);
    case 0x60:
      return s.keyboard_data;
    case 0x3C6:
    case 0x3C7:
    case 0x3C8:
    case 0x3C9:
      return s.dac.read_port(port);
    case 0x3DA:  // as part of a 16-bit read: no waiting
      return vga_timing::status_at(vga_timing::dot_at(
          s.video_clock != nullptr ? s.video_clock->now_ticks()
                                   : s.now_ticks.load()));
    default:
      break;
  }
  return 0xFF;
}

void Machine::bus_write8(uint16_t port, uint8_t value) {
  State& s = *state_;
  if (card_port(port)) {  // the busiest ports first
    if (s.card == nullptr) return;
    if (s.pending_frames != 0) render_pending();
    s.card->write8(static_cast<uint16_t>(port - card_base), value);
    return;
  }
  switch (port) {
    case 0x20:
      s.pic.write_command(value);
      deliver_pending();  // an end of interrupt may let a request through
      return;
    case 0x21:
      s.pic.write_data(value);
      deliver_pending();
      return;
    case 0x40:
    case 0x41:
    case 0x42:
      s.pit.write_counter(port - 0x40, value);
      return;
    case 0x43:
      s.pit.write_control(value);
      return;
    case 0x3C6:
    case 0x3C7:
    case 0x3C8:
    case 0x3C9:
      s.dac.write_port(port, value);
      return;
    default:
      break;
  }
}

uint8_t Machine::observe_display(uint64_t tick) {
  State& s = *state_;
  const uint64_t dot = vga_timing::dot_at(tick);
  uint8_t status = vga_timing::status_at(dot);
  // A handler gets the status but runs no frame hooks; the retraces stay uncounted until the
  // program next looks, and are hooked then.
  if (this_thread.handler_depth > 0) return status;
  const uint64_t retraces = vga_timing::retraces_up_to(dot);
  // A host that fell behind finds several retraces begun: none counts after
  // the one whose hook switched the machine off.
  while (s.frames_hooked < retraces && !s.switched_off.load()) {
    // Counted before the hook is called, so a hook that looks at the display itself is not called
    // again for the same retrace. With 3 hooked and 5 begun, the hook gets 4 and then 5.
    ++s.frames_hooked;
    if (s.frame_hook) s.frame_hook(s.frames_hooked);
  }
  return status;
}

void Machine::poll_video() {
  State& s = *state_;
  observe_display(s.video_clock != nullptr ? s.video_clock->now_ticks()
                                           : s.now_ticks.load());
}

uint8_t Machine::read_input_status() {
  State& s = *state_;
  const bool program = this_thread.handler_depth == 0;
  auto now = [&s] {
    return s.video_clock != nullptr ? s.video_clock->now_ticks()
                                    : s.now_ticks.load();
  };
  // A retrace that began since the program's last poll is reported by this
  // poll even when its pulse is over, so no poll sequence misses one.
  auto look = [&](uint64_t tick) {
    uint8_t status = observe_display(tick);
    if (program) {
      const uint64_t retraces =
          vga_timing::retraces_up_to(vga_timing::dot_at(tick));
      if (retraces > s.frames_polled) {
        // Several retraces missed between two polls are reported together, as one.
        s.frames_polled = retraces;
        status |= status_retrace | status_display_disabled;
      }
    }
    return status;
  };
  // A handler's read neither waits nor counts towards the spin limit, and leaves last_status and
  // frames_polled to the program.
  if (!program) return look(now());

  s.check_switched_off();
  s.count_read();
  uint64_t tick = now();
  uint8_t status = look(tick);
  // An unchanged status means the program is probably polling for a change, so the machine moves
  // straight to the next edge: the video clock waits for it, or, without one, pass_time runs the
  // machine's time up to it, delivering interrupts on the way.
  if (status == s.last_status) {
    const uint64_t edge = vga_timing::tick_of_dot(
        vga_timing::next_edge(vga_timing::dot_at(tick)));
    if (s.video_clock != nullptr) {
      s.video_clock->wait_until(edge);
    } else {
      pass_time(edge);
    }
    // Waiting on the video clock need not move now_ticks, so count_read might not restart the
    // count by itself.
    s.spin_reads = 0;
    // The machine may have been switched off during the wait, by a handler or another thread.
    s.check_switched_off();
    status = look(now());
  }
  s.last_status = status;
  return status;
}

uint8_t Machine::port_in8(uint16_t port) {
  State& s = *state_;
  // Only handlers read the card directly here. The program's reads go through bus_in8, which
  // counts them for the spin limit, and pending frames have to be rendered before the card is
  // touched.
  if (s.direct_card != nullptr && card_port(port) && s.pending_frames == 0 &&
      this_thread.handler_depth > 0) {
    return s.direct_card->read8(static_cast<uint16_t>(port - card_base));
  }
  return bus_in8(port);
}

[[gnu::noinline]] uint8_t Machine::bus_in8(uint16_t port) {
  State& s = *state_;
  if (s.direct_card != nullptr && card_port(port)) {
    if (this_thread.handler_depth == 0) s.count_read();
    render_pending();
    return s.direct_card->read8(static_cast<uint16_t>(port - card_base));
  }
  // Handled before this function takes the bus lock, since the read may wait for an edge; the
  // guard is taken only to report the result.
  if (port == 0x3DA) {
    const uint8_t status = read_input_status();
    if (state_->port_observer) {
      BusGuard guard(*state_);
      report_port(false, port, status, 8);
    }
    return status;
  }
  if (this_thread.handler_depth == 0) s.count_read();
  BusGuard guard(*state_);
  const uint8_t value = bus_read8(port);
  if (state_->port_observer) report_port(false, port, value, 8);
  return value;
}

uint16_t Machine::port_in16(uint16_t port) {
  State& s = *state_;
  if (this_thread.handler_depth == 0) s.count_read();
  BusGuard guard(s);
  uint16_t value;
  // A card gets the 16-bit read as one access. Other ports are read as two bytes, the lower port
  // first: 0x34 and then 0x12 give 0x1234.
  if (s.card != nullptr && card_port(port)) {
    if (s.pending_frames != 0) render_pending();
    value = s.card->read16(static_cast<uint16_t>(port - card_base));
  } else {
    const uint8_t low = bus_read8(port);
    value = static_cast<uint16_t>(
        low | bus_read8(static_cast<uint16_t>(port + 1)) << 8);
  }
  if (s.port_observer) report_port(false, port, value, 16);
  return value;
}

// The card's ports first and straight to it when they can be (a sample
// upload makes five writes a byte); everything else on the bus, under its
// lock and seen by the port observer, out of the fast path's way.
void Machine::port_out8(uint16_t port, uint8_t value) {
  State& s = *state_;
  if (card_port(port)) {
    // With frames pending the write falls through to bus_out8, which renders them first.
    if (s.direct_card != nullptr && s.pending_frames == 0) {
      s.direct_card->port_write8(static_cast<uint16_t>(port - card_base),
                                 value);
      return;
    }
    if (s.card_ports_void) return;
  }
  bus_out8(port, value);
}

[[gnu::noinline]] void Machine::bus_out8(uint16_t port, uint8_t value) {
  State& s = *state_;
  if (s.direct_card != nullptr && card_port(port)) {
    // The frames already passed must be rendered with the card as it was before this write, or the
    // new value would change sound from an earlier time.
    render_pending();
    s.direct_card->port_write8(static_cast<uint16_t>(port - card_base), value);
    return;
  }
  BusGuard guard(s);
  // Reported before it is carried out: a write to the PIC can enter handlers at once, and their
  // own port accesses then follow it in the observer's order. Reads are reported afterwards, when
  // their value is known.
  if (s.port_observer) report_port(true, port, value, 8);
  bus_write8(port, value);
}

void Machine::port_out16(uint16_t port, uint16_t value) {
  State& s = *state_;
  if (card_port(port)) {
    if (s.direct_card != nullptr && s.pending_frames == 0) {
      s.direct_card->port_write16(static_cast<uint16_t>(port - card_base),
                                  value);
      return;
    }
    if (s.card_ports_void) return;
  }
  bus_out16(port, value);
}

[[gnu::noinline]] void Machine::bus_out16(uint16_t port, uint16_t value) {
  State& s = *state_;
  if (s.direct_card != nullptr && card_port(port)) {
    render_pending();
    s.direct_card->port_write16(static_cast<uint16_t>(port - card_base), value);
    return;
  }
  BusGuard guard(s);
  if (s.port_observer) report_port(true, port, value, 16);
  if (s.card != nullptr && card_port(port)) {
    if (s.pending_frames != 0) render_pending();
    s.card->write16(static_cast<uint16_t>(port - card_base), value);
  } else {
    // The lower port is written first: 0x1234 sent to port 0x3C8 puts 0x34 there and then 0x12 in
    // 0x3C9.
    bus_write8(port, static_cast<uint8_t>(value));
    bus_write8(static_cast<uint16_t>(port + 1),
               static_cast<uint8_t>(value >> 8));
  }
}

}  // namespace machine
