/*
 * Converts between UTF-8 and code points one character at a time; malformed input is reported
 * through `valid`, with a length to step over.
 */
#include "tools/utf8.h"

#include <cstdint>

namespace tools {

// `at` must be inside the text. For 'ł', bytes C5 82, the lead gives 5 and the result is (5 << 6)
// | 2 = 0x142.
Utf8Char decode_utf8(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  int length = 0;
  char32_t c = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return {0, 1, false};
  }
  if (at + length > text.size()) return {0, 1, false};
  for (int i = 1; i < length; ++i) {
    const uint8_t next = byte(at + i);
    // The length stops before the offending byte, so the caller decodes that byte next as a
    // possible lead.
    if ((next & 0xC0) != 0x80) return {0, i, false};
    c = (c << 6) | (next & 0x3F);
  }
  // `least` rejects overlong forms: C0 80 would give 0, below 0x80.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return {0, length, false};
  }
  return {c, length, true};
}

// Does not check `c`, so the caller must pass a valid code point.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace tools
