// The emulated mouse as a host drives it: its own pointer and buttons, and
// the keys of keys.h as clicks.
//
// A key's click starts at the program's next read of the mouse (so that
// nothing the program does to the mouse before it, such as its set-up, moves
// the cursor off the arrow): it puts the cursor on its arrow (a right click
// leaves it where it is), presses the button and holds it until the
// program's main loop has read it: the magazine reads the mouse once for each
// frame it presents, before the frame's retrace, and once in its main loop
// right after, so the loop's read is the one followed by another read with no
// retrace between them. Before that next read the button is let go and the
// cursor goes back where it was (or where the host's pointer moved meanwhile):
// the program sees a short click at the arrow and never a held one, which on an
// article would take a held right button on from the contents to the end. A key
// pressed while a page is being revealed (one read a frame) waits, held,
// for the loop's read after it; further keys wait their turn.
//
// One thread: the host's calls and the program's reads of the mouse.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/host/keys.h"
#include "platform/machine/machine.h"

namespace host {

class KeyMouse {
 public:
  explicit KeyMouse(machine::Machine& machine) : machine_(machine) {}

  // A key of keys.h went down (not its repeats). Keys beyond
  // `max_waiting_keys` not yet clicked are dropped.
  void press(KeyAction action);
  // The host's pointer, in screen pixels: while a key's click holds the
  // cursor it is only where the cursor goes back to.
  void move_pointer(int x, int y);
  // The host's own buttons, held together with a key's.
  void set_buttons(uint16_t buttons);
  // Call before every read of the buttons by the program (INT 33h 0003h),
  // with the retrace starts it has seen.
  void before_read(uint64_t frame);
  // The service call that is such a read.
  static constexpr bool reads_buttons(const machine::ServiceCall& call) {
    return call.interrupt == 0x33 && call.ax == 0x0003;
  }

  bool idle() const { return !click_ && waiting_.empty(); }

  static constexpr size_t max_waiting_keys = 4;
  // A click that no main loop reads (a program that is not the magazine) is
  // let go after this many retraces.
  static constexpr uint64_t max_hold_frames = 70;

 private:
  struct Click {
    machine::Machine::MousePosition back_to;
    uint16_t button = 0;
    uint64_t pressed_frame = 0;
    int reads = 0;  // of the program since the press
    uint64_t last_read_frame = 0;
  };

  void start_next(uint64_t frame);
  void finish();
  void apply_buttons();

  machine::Machine& machine_;
  std::deque<KeyAction> waiting_;
  std::optional<Click> click_;
  uint16_t host_buttons_ = 0;
};

}  // namespace host
