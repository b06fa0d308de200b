#include "platform/host/port_trace.h"

#include <cinttypes>

namespace host {

std::string trace_line(uint64_t timer_interrupts, PortDirection direction,
                       uint16_t port, uint16_t value, bool sixteen_bit) {
  char line[64];
  std::snprintf(line, sizeof line, "%" PRIu64 " %s %x %0*x\n", timer_interrupts,
                direction == PortDirection::In ? "in" : "out", port,
                sixteen_bit ? 4 : 2, value);
  return line;
}

std::string PortTrace::open(const std::string& path) {
  finish();
  path_ = path;
  failed_ = false;
  file_ = std::fopen(path.c_str(), "wb");
  return file_ == nullptr ? "cannot write the port trace " + path : "";
}

void PortTrace::record(uint64_t timer_interrupts, PortDirection direction,
                       uint16_t port, uint16_t value, bool sixteen_bit) {
  if (file_ == nullptr || !traced_port(direction, port)) return;
  const std::string line =
      trace_line(timer_interrupts, direction, port, value, sixteen_bit);
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size())
    failed_ = true;
}

std::string PortTrace::finish() {
  if (file_ == nullptr) return "";
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return failed_ ? "cannot write the port trace " + path_ : "";
}

}  // namespace host
