// The program's DOS console output on the host's standard output.
//
// On a pipe or a file the bytes go out unchanged. On a terminal each byte is
// shown in UTF-8 as its glyph in Mazovia, the code page of the magazine's own
// text and of a Polish PC of its day (code page 437's layout with the Polish
// letters: the farewell's 0x9C is "Ł", where code page 437 has a pound sign);
// only the bytes the DOS console acts on (BEL, BS, TAB, LF, CR) stay controls.
//
// Each of the program's prints is written at once. A console that cannot be
// written (a full disk, a reader that has gone) fails as any other output:
// the first failure is reported and the rest is dropped.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/host/output_file.h"

namespace host {

// The glyph of a Mazovia byte as UTF-8 (the control bytes named above map to
// themselves, NUL to a space).
std::string mazovia_to_utf8(uint8_t byte);
std::string mazovia_to_utf8(std::span<const uint8_t> bytes);

class Console {
 public:
  // `translate`: true on a terminal.
  Console(int fd, bool translate) : fd_(fd), translate_(translate) {}
  // Standard output, translated when it is a terminal.
  static Console standard_output();

  // Failed once, at the first write that fails (error() says why).
  OutputEvent write(std::span<const uint8_t> bytes);
  const std::string& error() const { return error_; }

 private:
  int fd_;
  bool translate_;
  bool failed_ = false;
  std::string error_;
};

}  // namespace host
