// The Mazovia code page as the magazine uses it: code page 437's layout with
// the 18 Polish letters in place of some accented letters. Converts between
// Unicode and the bytes of the page text, and knows which bytes have a glyph.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/utf8.h"

namespace tools {

inline constexpr uint8_t line_end = 0x0A;
inline constexpr uint8_t page_end = 0x0D;

// The byte for a Unicode character, if the text may hold it: the space, the
// characters with a glyph in the font sheet, nothing else.
std::optional<uint8_t> mazovia_from_unicode(char32_t c);

// The Unicode character a byte stands for, or 0 when it stands for none the
// text may hold.
char32_t unicode_from_mazovia(uint8_t b);

// True for the 157 bytes whose font-sheet cell holds a glyph.
bool has_glyph(uint8_t b);

// The 18 Polish letters (0x86, 0x8D, ... 0xA7).
bool is_polish_letter(uint8_t b);

// Shades, box-drawing pieces and blocks: bytes 0xB0 to 0xDF.
bool is_graphic(uint8_t b);

// Whole strings; the conversion fails (nullopt) at the first character that
// has no byte.
std::optional<std::vector<uint8_t>> mazovia_from_utf8(std::string_view text);
std::string utf8_from_mazovia(const std::vector<uint8_t>& bytes);

// A character for messages: printable as it is, or as U+XXXX.
std::string describe_char(char32_t c);

}  // namespace tools
