// The program's DOS console output on the host's standard output.
//
// On a pipe or a file the bytes go out unchanged. On a terminal each byte is
// shown as its code page 437 glyph in UTF-8, as a PC's text screen shows it;
// only the bytes the DOS console acts on (BEL, BS, TAB, LF, CR) stay controls.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace host {

// The glyph of a code page 437 byte as UTF-8 (the control bytes named above
// map to themselves, NUL to a space).
std::string cp437_to_utf8(uint8_t byte);
std::string cp437_to_utf8(std::span<const uint8_t> bytes);

class Console {
 public:
  // `translate`: true on a terminal.
  Console(FILE* out, bool translate) : out_(out), translate_(translate) {}
  // Standard output, translated when it is a terminal.
  static Console standard_output();

  void write(std::span<const uint8_t> bytes);
  void flush() { std::fflush(out_); }

 private:
  FILE* out_;
  bool translate_;
};

}  // namespace host
