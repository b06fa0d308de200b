// The words the typographic rules look at, shared by the checks of text set
// by hand and by the typesetter: numbers, their digit groups and the
// one-letter words no Polish line ends in. The words are UTF-8 or Mazovia
// bytes alike (the rules look at ASCII only).
#pragma once

#include <string_view>

namespace tools {

// A number as a word: "8", "-96", "18,2", "(1"; no hexadecimal, no suffix.
bool is_number(std::string_view word);

// The first group of a number written in groups of three ("64 000"): one to
// three digits.
bool is_leading_group(std::string_view word);

// A later group: three digits, then anything but a digit.
bool is_following_group(std::string_view word);

// a, i, o, u, w, z and their capitals.
bool is_one_letter_word(std::string_view word);

}  // namespace tools
