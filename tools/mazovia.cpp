/*
 * Converts both ways through one table, content::mazovia_unicode, and lets has_glyph decide which
 * of its entries count. The space is let through separately, as has_glyph refuses it.
 */
#include "tools/mazovia.h"

#include <cstdio>

#include "content/mazovia.h"

namespace tools {
namespace {

bool ascii_glyph(uint32_t b) {
  return b >= 0x21 && b <= 0x7E && b != '<' && b != '>' && b != '@';
}

}  // namespace

// The three sets add up to the 157 glyphs: 91 in ASCII (94 less '<', '>' and '@'), 48 graphics and
// 18 letters.
bool has_glyph(uint8_t b) {
  return ascii_glyph(b) || is_graphic(b) || is_polish_letter(b);
}

bool is_polish_letter(uint8_t b) { return content::is_polish_letter(b); }

bool is_graphic(uint8_t b) { return b >= 0xB0 && b <= 0xDF; }

std::optional<uint8_t> mazovia_from_unicode(char32_t c) {
  if (c == U' ') return static_cast<uint8_t>(c);
  for (int b = 0; b < 256; ++b) {
    if (content::mazovia_unicode[b] == c &&
        has_glyph(static_cast<uint8_t>(b))) {
      return static_cast<uint8_t>(b);
    }
  }
  return std::nullopt;
}

char32_t unicode_from_mazovia(uint8_t b) {
  if (b == ' ' || has_glyph(b)) return content::mazovia_unicode[b];
  return 0;
}

std::optional<std::vector<uint8_t>> mazovia_from_utf8(std::string_view text) {
  std::vector<uint8_t> bytes;
  for (size_t at = 0; at < text.size();) {
    const Utf8Char u = decode_utf8(text, at);
    if (!u.valid) return std::nullopt;
    const auto b = mazovia_from_unicode(u.c);
    if (!b) return std::nullopt;
    bytes.push_back(*b);
    at += u.length;
  }
  return bytes;
}

std::string utf8_from_mazovia(const std::vector<uint8_t>& bytes) {
  std::string out;
  for (uint8_t b : bytes) append_utf8(out, unicode_from_mazovia(b));
  return out;
}

std::string describe_char(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  // Control characters are given by code alone, since printing them could upset the terminal.
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return code;
  std::string out = "'";
  append_utf8(out, c);
  return out + "' (" + code + ")";
}

}  // namespace tools
