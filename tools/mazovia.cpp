#include "tools/mazovia.h"

#include <cstdio>

#include "content/mazovia.h"

namespace tools {
namespace {

bool ascii_glyph(uint32_t b) {
  return b >= 0x21 && b <= 0x7E && b != '<' && b != '>' && b != '@';
}

}  // namespace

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
    if ((next & 0xC0) != 0x80) return {0, i, false};
    c = (c << 6) | (next & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return {0, length, false};
  }
  return {c, length, true};
}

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
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return code;
  std::string out = "'";
  append_utf8(out, c);
  return out + "' (" + code + ")";
}

}  // namespace tools
