/*
 * Classifies single words, already split at spaces, by their ASCII bytes, so that line breaking
 * can tell which words must stay together.
 */
#include "tools/typography.h"

namespace tools {
namespace {

// Unlike std::isdigit, this is defined for negative char values, which bytes above 127 may have.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool is_number(std::string_view word) {
  if (!word.empty() && word.front() == '(') word.remove_prefix(1);
  if (!word.empty() && word.front() == '-') word.remove_prefix(1);
  size_t i = 0;
  while (i < word.size() && is_digit(word[i])) ++i;
  if (i == 0) return false;
  if (i < word.size() && (word[i] == ',' || word[i] == '.')) {
    const size_t fraction = ++i;
    while (i < word.size() && is_digit(word[i])) ++i;
    // A separator needs digits behind it: "18,2" is a number, "18," is not.
    if (i == fraction) return false;
  }
  return i == word.size();
}

bool is_leading_group(std::string_view word) {
  if (!word.empty() && word.front() == '(') word.remove_prefix(1);
  if (word.empty() || word.size() > 3) return false;
  for (char c : word) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// The fourth byte may be punctuation, so "000," still counts while "0000" does not.
bool is_following_group(std::string_view word) {
  return word.size() >= 3 && is_digit(word[0]) && is_digit(word[1]) &&
         is_digit(word[2]) && (word.size() == 3 || !is_digit(word[3]));
}

bool is_one_letter_word(std::string_view word) {
  return word.size() == 1 && std::string_view("aiouwzAIOUWZ").find(word[0]) !=
                                 std::string_view::npos;
}

}  // namespace tools
