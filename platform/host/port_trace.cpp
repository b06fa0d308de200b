/*
 * Formats port accesses as text lines and gathers them in a memory buffer that goes to the file
 * when it is nearly full or the trace finishes. record drops untraced ports, formats into the
 * buffer and calls flush for room; flush also keeps the count of bytes in the file, which it needs
 * to cut a broken line.
 */
#include "platform/host/port_trace.h"

#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>

namespace host {
namespace {

// The longest line: 20 digits, " out ", 4 digits, a space, 4 digits, LF.
constexpr size_t max_line_bytes = 40;

size_t format_line(char* out, uint64_t timer_interrupts,
                   PortDirection direction, uint16_t port, uint16_t value,
                   bool sixteen_bit) {
  // The width is a minimum with leading zeros: value 0x0c prints as "0c" for 8 bits and "000c" for
  // 16. The longest line is 35 characters, so it fits with its terminating null.
  const int n = std::snprintf(out, max_line_bytes, "%" PRIu64 " %s %x %0*x\n",
                              timer_interrupts,
                              direction == PortDirection::in ? "in" : "out",
                              port, sixteen_bit ? 4 : 2, value);
  return static_cast<size_t>(n);
}

}  // namespace

std::string trace_line(uint64_t timer_interrupts, PortDirection direction,
                       uint16_t port, uint16_t value, bool sixteen_bit) {
  char line[max_line_bytes];
  return {line, format_line(line, timer_interrupts, direction, port, value,
                            sixteen_bit)};
}

std::string PortTrace::open(const std::string& path) {
  // Comes before the resets, so that lines still buffered for an earlier file are written to that
  // file.
  finish();
  failed_ = false;
  file_bytes_ = 0;
  buffered_ = 0;
  error_.clear();
  fd_ = create_output(path);
  if (fd_ < 0) return error_ = system_reason(errno);
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(buffer_bytes);
  return "";
}

OutputEvent PortTrace::record(uint64_t timer_interrupts,
                              PortDirection direction, uint16_t port,
                              uint16_t value, bool sixteen_bit) {
  if (fd_ < 0 || failed_ || !traced_port(direction, port))
    return OutputEvent::none;
  // Keeps room for a whole line: the buffer is flushed once fewer than 40 bytes are left, that is
  // from 262105 buffered bytes on.
  if (buffer_bytes - buffered_ < max_line_bytes && !flush())
    return OutputEvent::failed;
  // The returned length leaves out the terminating null, so the next line overwrites it.
  buffered_ += format_line(buffer_.get() + buffered_, timer_interrupts,
                           direction, port, value, sixteen_bit);
  return OutputEvent::none;
}

bool PortTrace::flush() {
  if (buffered_ == 0) return true;
  const auto* bytes = reinterpret_cast<const uint8_t*>(buffer_.get());
  const WriteResult r = write_fully(fd_, {bytes, buffered_});
  if (r.error == 0) {
    file_bytes_ += r.written;
    buffered_ = 0;
    return true;
  }
  failed_ = true;
  error_ = system_reason(r.error);
  // Cut a line that was only partly written.
  size_t whole = r.written;
  while (whole > 0 && buffer_[whole - 1] != '\n') --whole;
  // With 100 bytes in the file from earlier flushes, 50 more written now and the last LF ending at
  // byte 35, the file is cut to 135 bytes.
  if (whole != r.written &&
      ::ftruncate(fd_, static_cast<off_t>(file_bytes_ + whole)) != 0) {
    // Not a file that can be cut (a device): nothing more to do.
  }
  // The unwritten lines are dropped; failed_ keeps record from adding more.
  buffered_ = 0;
  return false;
}

std::string PortTrace::finish() {
  return finish_output(fd_, failed_, error_, [this] { flush(); });
}

}  // namespace host
