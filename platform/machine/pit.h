// The 8253 programmable interval timer, stepped once a millisecond of machine
// time with integers: each millisecond adds 1,193,182 (thousandths of an input
// clock) to an accumulator, and every time it reaches divisor x 1000 counter
// 0 ends a period, which raises IRQ 0. So divisor 1193 gives about 1,000.15
// interrupts a second and divisor 0 (65,536) about 18.2.
#pragma once

#include <array>
#include <cstdint>

namespace machine {

inline constexpr uint32_t pit_input_hz = 1'193'182;

class Pit {
 public:
  // Port 0x43: counter select (bits 7-6), access mode (5-4; 0 latches the
  // count), counting mode (3-1), BCD (0, not modelled).
  void write_control(uint8_t value);
  // Ports 0x40-0x42.
  void write_counter(int counter, uint8_t value);
  uint8_t read_counter(int counter);

  // One millisecond: the number of periods counter 0 ended (0, 1 or more).
  uint32_t step_ms();

  // Counter 0's divisor, 1..65,536.
  uint32_t divisor() const { return counters_[0].reload; }

 private:
  struct Counter {
    uint32_t reload = 65536;
    uint8_t access = 3;  // 1 low byte, 2 high byte, 3 low then high
    uint8_t mode = 3;
    bool high_next = false;  // access 3: the next byte is the high one
    uint8_t low_byte = 0;
    bool counting = true;  // false between a control word and the count
    bool latched = false;
    uint16_t latch = 0;
    bool latch_high_next = false;
  };
  uint16_t current_count(int counter) const;
  void load(int counter, uint32_t value);

  std::array<Counter, 3> counters_{};
  // Counter 0's progress through its period, in thousandths of input clocks.
  uint64_t accumulator_ = 0;
};

}  // namespace machine
