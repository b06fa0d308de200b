/*
 * Turns a byte, or a run of bytes, into UTF-8 glyphs and sends program output to a file
 * descriptor. A write goes out translated or raw, and the first error sets a flag that makes later
 * writes return without output.
 */
#include "platform/host/console.h"

#include <unistd.h>

#include "content/mazovia.h"
#include "tools/utf8.h"

namespace host {
namespace {

bool stays_control(uint8_t byte) {
  return byte == 0x07 || byte == 0x08 || byte == 0x09 || byte == 0x0A ||
         byte == 0x0D;
}

void append_glyph(std::string& out, uint8_t byte) {
  if (stays_control(byte)) {
    out += static_cast<char>(byte);
  } else {
    tools::append_utf8(out, content::mazovia_unicode[byte]);
  }
}

}  // namespace

std::string mazovia_to_utf8(uint8_t byte) {
  std::string out;
  append_glyph(out, byte);
  return out;
}

std::string mazovia_to_utf8(std::span<const uint8_t> bytes) {
  std::string out;
  for (const uint8_t byte : bytes) append_glyph(out, byte);
  return out;
}

Console Console::standard_output() {
  // isatty gives 0 on an error too, so a descriptor it cannot judge gets the raw bytes.
  return Console(STDOUT_FILENO, isatty(STDOUT_FILENO) == 1);
}

// After a failure this returns none again, so a caller learns of the failure only from the one
// call that returned failed.
OutputEvent Console::write(std::span<const uint8_t> bytes) {
  if (failed_ || bytes.empty()) return OutputEvent::none;
  WriteResult r;
  if (translate_) {
    const std::string text = mazovia_to_utf8(bytes);
    r = write_fully(
        fd_, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  } else {
    r = write_fully(fd_, bytes);
  }
  if (r.error == 0) return OutputEvent::none;
  failed_ = true;
  error_ = system_reason(r.error);
  return OutputEvent::failed;
}

}  // namespace host
