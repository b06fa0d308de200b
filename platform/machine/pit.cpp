/*
 * Emulates three timer counters, of which only counter 0 moves with time. A control word sets the
 * access mode and halts the counter until its count bytes reach load. From then on step_ms
 * advances the accumulator and reports ended periods, and reads work out the live count from that
 * same accumulator.
 */
#include "platform/machine/pit.h"

namespace machine {

void Pit::write_control(uint8_t value) {
  const int counter = value >> 6;
  if (counter == 3) return;  // 8254 read-back command: not modelled
  Counter& c = counters_[counter];
  const uint8_t access = (value >> 4) & 3;
  if (access == 0) {  // counter latch command
    c.latched = true;
    // Freezing the value keeps both bytes from one moment, even if step_ms runs between the two
    // reads.
    c.latch = current_count(counter);
    c.latch_high_next = false;
    return;
  }
  c.access = access;
  c.mode = (value >> 1) & 7;
  c.high_next = false;
  c.latched = false;
  c.counting = false;  // until the new count is written
}

void Pit::load(int counter, uint32_t value) {
  Counter& c = counters_[counter];
  c.reload = value == 0 ? 65536 : value;
  c.counting = true;
  // Progress made under the old divisor is dropped, which also keeps the accumulator below the new
  // period.
  if (counter == 0) accumulator_ = 0;
}

void Pit::write_counter(int counter, uint8_t value) {
  Counter& c = counters_[counter];
  switch (c.access) {
    case 1:
      load(counter, value);
      break;
    case 2:
      load(counter, static_cast<uint32_t>(value) << 8);
      break;
    default:
      if (!c.high_next) {
        c.low_byte = value;
        c.high_next = true;
      } else {
        c.high_next = false;
        load(counter, (static_cast<uint32_t>(value) << 8) | c.low_byte);
      }
      break;
  }
}

uint16_t Pit::current_count(int counter) const {
  const Counter& c = counters_[counter];
  if (counter != 0) return static_cast<uint16_t>(c.reload);
  // Stays below reload, because step_ms leaves less than one period in the accumulator.
  const uint64_t elapsed = accumulator_ / 1000;      // input clocks this period
  return static_cast<uint16_t>(c.reload - elapsed);  // 65,536 reads as 0
}

uint8_t Pit::read_counter(int counter) {
  Counter& c = counters_[counter];
  const uint16_t count = c.latched ? c.latch : current_count(counter);
  if (c.latched) {
    // A latched count is read once, low byte first (access 3).
    const bool high = c.access == 2 || (c.access == 3 && c.latch_high_next);
    if (c.access != 3 || c.latch_high_next) c.latched = false;
    c.latch_high_next = !c.latch_high_next;
    return static_cast<uint8_t>(high ? count >> 8 : count);
  }
  const bool high = c.access == 2;
  return static_cast<uint8_t>(high ? count >> 8 : count);
}

uint32_t Pit::step_ms() {
  const Counter& c = counters_[0];
  if (!c.counting) return 0;
  accumulator_ += pit_input_hz;
  const uint64_t period = static_cast<uint64_t>(c.reload) * 1000;
  uint32_t periods = 0;
  // The remainder carries over, so no time is lost: with divisor 100, a step from zero ends 11
  // periods and keeps 93,182.
  while (accumulator_ >= period) {
    accumulator_ -= period;
    ++periods;
  }
  return periods;
}

}  // namespace machine
