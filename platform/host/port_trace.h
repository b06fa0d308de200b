// The port trace: one line for every access to the card's ports and every
// write to the interrupt controller (0x20, 0x21) and the timer (0x40, 0x43):
// the count of timer interrupts so far (decimal), "in" or "out", the port and
// the value in hexadecimal, as in "1234 out 323 0c". A 16-bit access is one
// line with four hexadecimal digits.
//
// Lines are written in large buffers of whole lines; when a write fails the
// file is cut back to its last whole line and the trace stops.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/output_file.h"

namespace host {

enum class PortDirection { in, out };

// Whether an access belongs in the trace.
constexpr bool traced_port(PortDirection direction, uint16_t port) {
  if (port >= 0x220 && port <= 0x22F) return true;  // the card's first block
  if (port >= 0x320 && port <= 0x327) return true;  // the GF1's registers
  return direction == PortDirection::out &&
         (port == 0x20 || port == 0x21 || port == 0x40 || port == 0x43);
}

std::string trace_line(uint64_t timer_interrupts, PortDirection direction,
                       uint16_t port, uint16_t value, bool sixteen_bit);

class PortTrace {
 public:
  static constexpr size_t buffer_bytes = 1 << 18;

  PortTrace() = default;
  PortTrace(const PortTrace&) = delete;
  PortTrace& operator=(const PortTrace&) = delete;
  ~PortTrace() { finish(); }

  std::string open(const std::string& path);  // "" or the system's reason
  // Failed once, when the trace stops (error() says why).
  OutputEvent record(uint64_t timer_interrupts, PortDirection direction,
                     uint16_t port, uint16_t value, bool sixteen_bit);
  // Writes the rest and closes; "" or the reason of a failure that happened
  // here (one reported by record() is not repeated).
  std::string finish();
  const std::string& error() const { return error_; }

 private:
  bool flush();  // false: failed

  int fd_ = -1;
  bool failed_ = false;
  uint64_t file_bytes_ = 0;
  std::unique_ptr<char[]> buffer_;
  size_t buffered_ = 0;
  std::string error_;
};

}  // namespace host
