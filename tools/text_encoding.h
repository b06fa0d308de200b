// Text files as people save them: a UTF-8 file with Windows line ends or a
// byte order mark is taken as it is meant; a file in one of the 8-bit code
// pages Polish text was saved in gets a name for its likely code page.
#pragma once

#include <string>
#include <string_view>

namespace tools {

// The text without a leading byte order mark and with every CR LF made LF.
std::string normalise_line_ends(std::string_view text);

// Byte offset of the first byte that is not part of valid UTF-8, or npos.
size_t first_invalid_utf8(std::string_view text);

// The 8-bit code page a text that is not UTF-8 most likely is, judged by
// which of them turn its bytes above 0x7F into Polish letters:
// "Windows-1250", "ISO 8859-2", "CP852", "Mazovia", "Windows-1250 or ISO
// 8859-2" when the letters used read the same in both; empty when none fits.
std::string likely_code_page(std::string_view text);

}  // namespace tools
