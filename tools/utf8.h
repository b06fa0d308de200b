// UTF-8, one character at a time: what the kit reads its sources by, and
// what the kit, the hosts' console and the pages' words write Unicode as.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tools {

// One decoded character of a UTF-8 text; `valid` is false for a malformed
// sequence (then `c` is 0 and `length` the bytes skipped).
struct Utf8Char {
  char32_t c = 0;
  int length = 1;
  bool valid = true;
};
Utf8Char decode_utf8(std::string_view text, size_t at);
void append_utf8(std::string& out, char32_t c);

}  // namespace tools
