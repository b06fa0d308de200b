#include "tools/text_encoding.h"

#include <array>
#include <cstdint>

#include "tools/mazovia.h"

namespace tools {
namespace {

struct CodePage {
  const char* name;
  // The bytes of ą ć ę ł ń ó ś ź ż Ą Ć Ę Ł Ń Ó Ś Ź Ż.
  std::array<uint8_t, 18> letters;
};

constexpr std::array<CodePage, 4> code_pages = {{
    {"Windows-1250",
     {0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF, 0xA5, 0xC6, 0xCA,
      0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF}},
    {"ISO 8859-2",
     {0xB1, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0xB6, 0xBC, 0xBF, 0xA1, 0xC6, 0xCA,
      0xA3, 0xD1, 0xD3, 0xA6, 0xAC, 0xAF}},
    {"CP852",
     {0xA5, 0x86, 0xA9, 0x88, 0xE4, 0xA2, 0x98, 0xAB, 0xBE, 0xA4, 0x8F, 0xA8,
      0x9D, 0xE3, 0xE0, 0x97, 0x8D, 0xBD}},
    {"Mazovia",
     {0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA6, 0xA7, 0x8F, 0x95, 0x90,
      0x9C, 0xA5, 0xA3, 0x98, 0xA0, 0xA1}},
}};

bool is_letter_in(const CodePage& page, uint8_t b) {
  for (uint8_t l : page.letters) {
    if (l == b) return true;
  }
  return false;
}

}  // namespace

std::string normalise_line_ends(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

size_t first_invalid_utf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const Utf8Char u = decode_utf8(text, at);
    if (!u.valid) return at;
    at += static_cast<size_t>(u.length);
  }
  return std::string_view::npos;
}

std::string likely_code_page(std::string_view text) {
  // Each code page scores the high bytes it reads as Polish letters and
  // loses by those it reads as anything else.
  std::array<long, code_pages.size()> score{};
  for (unsigned char b : text) {
    if (b < 0x80) continue;
    for (size_t i = 0; i < code_pages.size(); ++i) {
      score[i] += is_letter_in(code_pages[i], b) ? 1 : -1;
    }
  }
  long best = 0;
  for (long s : score) best = std::max(best, s);
  if (best <= 0) return "";
  std::string names;
  for (size_t i = 0; i < code_pages.size(); ++i) {
    if (score[i] != best) continue;
    if (!names.empty()) names += " or ";
    names += code_pages[i].name;
  }
  return names;
}

}  // namespace tools
