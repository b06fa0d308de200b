/*
 * Turns an article's source lines into finished page lines in two stages. The lines are first
 * grouped into items, then the items are poured in order into a Layout, which fills one page at a
 * time and closes it when the next line or item needs a new one. The first line of a page must
 * leave room for a number whose width depends on the page total, so the second stage runs again,
 * with a fresh Layout and an emptied problem list, until the total matches its guess or four runs
 * are done. Widths are counted in characters, not bytes.
 */
#include "tools/typeset.h"

#include <optional>
#include <string_view>

#include "tools/mazovia.h"
#include "tools/text_source.h"
#include "tools/typography.h"

namespace tools {
namespace {

// The limits as size_t, so that they compare and subtract with container sizes without mixing
// signed and unsigned values.
constexpr size_t columns = max_visible_columns;
constexpr size_t page_lines = max_lines_per_page;
// The page number keeps two spaces from the text of its line.
constexpr size_t cue_gap = 2;

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which gives one per
// character: "zł" is three bytes but counts as 2.
size_t characters(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// `n` counts pieces, not bytes: 44 times "═" is 132 bytes and 44 columns.
std::string repeat(std::string_view piece, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

std::string trim_end(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool is_blank(std::string_view s) {
  return s.find_first_not_of(' ') == std::string_view::npos;
}

// A block line starts with a space or a box-drawing piece.
bool is_block_line(std::string_view s) {
  // Besides deciding the answer, this keeps s[0] and the decoder away from an empty string.
  if (is_blank(s)) return false;
  if (s[0] == ' ') return true;
  const Utf8Char u = decode_utf8(s, 0);
  const auto b = mazovia_from_unicode(u.c);
  return u.valid && b && is_graphic(*b);
}

// The two strings run in parallel, so a letter's index in one finds its capital in the other;
// their order must stay the same. Characters in neither range come back unchanged.
char32_t upper(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  constexpr std::u32string_view small = U"ąćęłńóśźż", capital = U"ĄĆĘŁŃÓŚŹŻ";
  const size_t at = small.find(c);
  return at == std::u32string_view::npos ? c : capital[at];
}

std::string capitals(std::string_view s) {
  std::string out;
  for (size_t at = 0; at < s.size();) {
    const Utf8Char u = decode_utf8(s, at);
    if (u.valid) {
      append_utf8(out, upper(u.c));
    } else {
      // Malformed bytes are copied as they stand. Their length is at least 1, so the loop moves
      // on.
      out.append(s.substr(at, static_cast<size_t>(u.length)));
    }
    at += static_cast<size_t>(u.length);
  }
  return out;
}

std::vector<std::string> words_of(std::string_view s) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < s.size()) {
    while (at < s.size() && s[at] == ' ') ++at;
    // Without the min, the last word would end at npos, and the outer loop relies on `at` stopping
    // at the size.
    const size_t end = std::min(s.find(' ', at), s.size());
    if (end > at) words.emplace_back(s.substr(at, end - at));
    at = end;
  }
  return words;
}

// One unit of the source that Layout places as a whole or breaks into lines. `words` is filled for
// paragraphs only; the other kinds keep their source lines in `lines`.
struct Item {
  enum class Kind { paragraph, heading, block, page_break, directive };
  Kind kind;
  int file_line;
  bool gap_before;                 // a blank line before it in the source
  std::vector<std::string> words;  // a paragraph's
  std::vector<SourceLine> lines;   // a block's; a heading's or directive's one
};

// Groups the lines after @article into items. A blank line closes the open item and sets `gap`,
// which the next item takes as its gap_before. An `@#` comment is skipped before either is
// touched, so a comment in the middle of a paragraph does not split it.
std::vector<Item> items_of(const std::vector<SourceLine>& lines) {
  std::vector<Item> items;
  bool gap = false;
  Item* open = nullptr;  // the paragraph or block lines join
  for (size_t i = 1; i < lines.size(); ++i) {  // line 0: @article
    const SourceLine& line = lines[i];
    const std::string& t = line.text;
    if (t.rfind("@#", 0) == 0) continue;
    if (!t.empty() && t[0] == '@') {
      const bool page = trim_end(t) == "@page";
      items.push_back({page ? Item::Kind::page_break : Item::Kind::directive,
                       line.file_line,
                       gap,
                       {},
                       {line}});
      open = nullptr;
      gap = false;
      continue;
    }
    if (is_blank(t)) {
      gap = true;
      open = nullptr;
      continue;
    }
    if (t.rfind("# ", 0) == 0) {
      items.push_back({Item::Kind::heading,
                       line.file_line,
                       gap,
                       {},
                       {{line.file_line, trim_end(t.substr(2))}}});
      open = nullptr;
      gap = false;
      continue;
    }
    const Item::Kind kind =
        is_block_line(t) ? Item::Kind::block : Item::Kind::paragraph;
    // A change between text and block lines starts a new item even without a blank line. `open`
    // points into `items`, whose growth may move the elements, so each push_back is followed by
    // setting `open` again or clearing it.
    if (open == nullptr || open->kind != kind) {
      items.push_back({kind, line.file_line, gap, {}, {}});
      open = &items.back();
      gap = false;
    }
    if (kind == Item::Kind::block) {
      open->lines.push_back({line.file_line, trim_end(t)});
    } else {
      for (std::string& w : words_of(t)) open->words.push_back(std::move(w));
    }
  }
  return items;
}

// Builds the pages of one attempt. `page_` is the page being filled and `pages_` holds the closed
// ones; a full page stays in `page_` until something more has to be placed, so text that ends
// exactly at the 17th line brings no empty page after it.
class Layout {
 public:
  Layout(size_t page_count_guess, Language language,
         std::vector<TypesetProblem>& problems)
      : count_guess_(page_count_guess),
        language_(language),
        problems_(problems) {}

  // The text of the first line of page `page` (1-based) may run to this
  // column: the page number "page/count" and its gap stand behind it.
  size_t first_line_width(size_t page) const {
    const size_t cue =
        std::to_string(page).size() + 1 + std::to_string(count_guess_).size();
    // On page 3 of a guessed 12 the number "3/12" takes 4 columns and the gap 2, which leaves 38
    // of the 44.
    return columns - cue - cue_gap;
  }

  size_t room() const { return page_lines - page_.size(); }
  size_t page_number() const { return pages_.size() + 1; }

  void add(int file_line, std::string text) {
    if (room() == 0) new_page();
    page_.push_back({file_line, std::move(text)});
  }

  // Does nothing on an empty page, so repeated breaks make no empty pages, and typeset_article can
  // take the first line of each page it gets back.
  void new_page() {
    if (page_.empty()) return;
    pages_.push_back(std::move(page_));
    page_.clear();
  }

  // An empty line between two items; none at a page's top.
  void gap(int file_line) {
    // Nothing is added below an empty line, so gaps do not double up, and nothing on a full page,
    // where the next line starts a new page anyway.
    if (!page_.empty() && !page_.back().text.empty() && room() > 0) {
      add(file_line, "");
    }
  }

  // Must be the first call on a new Layout, since it measures the title against page 1. It takes
  // four lines, leaving 13 of the 17 for text. A title that is too long is reported and still set,
  // so the rest of the article is laid out and checked too.
  void opening(const std::string& title, const std::string& author,
               int file_line) {
    const std::string head = capitals(title);
    if (characters(head) > first_line_width(1)) {
      problem(file_line, "the title in capitals, \"" + head + "\", is " +
                             std::to_string(characters(head)) +
                             " characters; beside the page number it may "
                             "have " +
                             std::to_string(first_line_width(1)) +
                             ": shorten it");
    }
    add(file_line, head);
    add(file_line, repeat("═", columns));
    const std::string byline =
        (language_ == Language::polish ? "tekst: " : "text: ") + author;
    const size_t width = characters(byline);
    add(file_line,
        width < columns ? std::string(columns - width, ' ') + byline : byline);
    add(file_line, "");
  }

  // The room asked for is the gap, the heading with its rule, and `lines_after`. Before a
  // paragraph that is 1 + 2 + 2 = 5 lines, so with 13 lines already set (room 4) the heading opens
  // a new page. The break comes before the gap, because a new page needs none.
  void heading(const Item& item, size_t lines_after) {
    const std::string text = capitals(item.lines[0].text);
    const size_t width = characters(text);
    if (width > columns) {
      problem(item.file_line, "the heading is " + std::to_string(width) +
                                  " characters, a line " +
                                  std::to_string(columns));
    }
    // The heading, its rule and the first lines after it on one page.
    if (!page_.empty() && 1 + 2 + lines_after > room()) new_page();
    gap(item.file_line);
    top_line_for(width, item.file_line);
    add(item.file_line, text);
    add(item.file_line, repeat("─", width));
  }

  void block(const Item& item) {
    const size_t height = item.lines.size();
    if (item.gap_before) gap(item.file_line);
    if (height > room() && !page_.empty()) new_page();
    if (page_.empty())
      top_line_for(characters(item.lines[0].text), item.file_line);
    // The size is taken after top_line_for, so an empty line put at the top counts: a block of 17
    // lines whose first line is too wide to stand beside the page number needs 18 and is reported.
    if (page_.size() + height > page_lines) {
      problem(item.file_line, "a block of " + std::to_string(height) +
                                  " lines is longer than a page (" +
                                  std::to_string(page_lines) +
                                  " lines): part it with a blank line");
    }
    for (const SourceLine& line : item.lines) add(line.file_line, line.text);
  }

  // Tries the paragraph with flow(), which changes nothing, and adds lines only once the split
  // across pages is settled. `gap_before` comes from the caller, which drops the gap right after a
  // heading.
  void paragraph(const Item& item, bool gap_before) {
    for (const std::string& w : item.words) {
      if (characters(w) > columns) {
        problem(item.file_line, "the word \"" + w + "\" is " +
                                    std::to_string(characters(w)) +
                                    " characters, longer than a line");
      }
    }
    if (gap_before) gap(item.file_line);
    std::vector<std::vector<std::string>> portions = flow(item.words, 0);
    size_t total = 0;
    for (const auto& p : portions) total += p.size();
    if (portions.size() > 1 && portions[0].size() == 1 && total > 1) {
      // A lone first line at the page's foot: the paragraph starts on the
      // next page.
      new_page();
      // Flowed again, not just moved: the paragraph's first line is now the first of a page and
      // therefore narrower, so the words may break elsewhere.
      portions = flow(item.words, 0);
    }
    if (portions.size() > 1 && portions.back().size() == 1 && total > 1) {
      // A lone last line at the page's top: one more line goes along, or
      // the whole paragraph where that would leave a lone first line.
      const size_t before = portions[portions.size() - 2].size();
      if (before >= 3 || portions.size() > 2) {
        portions = flow(item.words, total - 2);
      } else if (!page_.empty()) {
        new_page();
        portions = flow(item.words, 0);
      }
    }
    for (size_t p = 0; p < portions.size(); ++p) {
      // The first portion belongs to the page already open; when that page was full the portion is
      // empty and the break here closes the page.
      if (p > 0) new_page();
      for (std::string& line : portions[p]) add(item.file_line, line);
    }
  }

  void directive(const Item& item) {
    page_.push_back(item.lines[0]);  // the reader names what is wrong
  }

  // Closes the page in progress and moves the pages out, so it is the last call on a Layout.
  std::vector<std::vector<SourceLine>> finish() {
    new_page();
    return std::move(pages_);
  }

 private:
  void problem(int file_line, std::string message) {
    problems_.push_back({file_line, std::move(message)});
  }

  // A page whose first line would run into the page number starts with an
  // empty line.
  void top_line_for(size_t width, int file_line) {
    // Has to run just before the item's first line is added, while `page_` is still empty. A
    // heading of 40 characters on page 3 of 12 exceeds 38 columns and so goes to the second line.
    if (page_.empty() && width > first_line_width(page_number())) {
      add(file_line, "");
    }
  }

  // The longest run of words from `i` that fits `width`, shortened while
  // its last word may not end a line.
  size_t fit(const std::vector<std::string>& words, size_t i,
             size_t width) const {
    size_t j = i, used = 0;
    while (j < words.size()) {
      const size_t add = (j > i ? 1 : 0) + characters(words[j]);
      if (used + add > width) break;
      used += add;
      ++j;
    }
    // At least one word is always taken; otherwise flow() would never get past this one.
    if (j == i) return i + 1;  // a word longer than the line (reported)
    if (j < words.size()) {
      const size_t full = j;
      // In Polish, if "ma 8" fits but "kHz" does not, "8" is given up and starts the next line
      // with its unit. At the end of the paragraph there is no next word and nothing to check.
      while (j - i > 1 && keeps_with_next(words[j - 1], words[j], language_)) {
        --j;
      }
      // Even the one word left may not end a line, so no allowed break exists here; the full line
      // is used rather than a nearly empty one.
      if (keeps_with_next(words[j - 1], words[j], language_)) j = full;
    }
    return j;
  }

  // The paragraph's lines from the current place on, parted into the pages
  // they land on (the first part on the current page, perhaps none); a new
  // page starts before line `break_before` (0: no forced break).
  std::vector<std::vector<std::string>> flow(
      const std::vector<std::string>& words, size_t break_before) const {
    std::vector<std::vector<std::string>> portions(1);
    size_t line_on_page = page_.size();
    size_t page = page_number();
    size_t line = 0;
    for (size_t i = 0; i < words.size(); ++line) {
      // `line` counts through the whole paragraph and `line_on_page` from the page's top. The
      // forced break is compared with the first, the page's end with the second.
      if (line_on_page == page_lines || (line > 0 && line == break_before)) {
        portions.emplace_back();
        line_on_page = 0;
        ++page;
      }
      const size_t width = line_on_page == 0 ? first_line_width(page) : columns;
      const size_t j = fit(words, i, width);
      std::string text = words[i];
      for (size_t k = i + 1; k < j; ++k) text += " " + words[k];
      portions.back().push_back(std::move(text));
      i = j;
      ++line_on_page;
    }
    return portions;
  }

  // The page total assumed for this attempt; it affects only the width of first lines.
  size_t count_guess_;
  Language language_;
  std::vector<TypesetProblem>& problems_;
  std::vector<std::vector<SourceLine>> pages_;
  std::vector<SourceLine> page_;
};

// How many lines after a heading must stand on its page with it.
size_t lines_after(const std::vector<Item>& items, size_t i) {
  if (i + 1 >= items.size()) return 0;
  const Item& next = items[i + 1];
  // A block is not divided if it fits a page, so all its lines must follow the heading. For a
  // paragraph two are asked, because a lone first line would send it to the next page without its
  // heading.
  if (next.kind == Item::Kind::block) return next.lines.size();
  if (next.kind == Item::Kind::paragraph) return 2;
  return 0;
}

}  // namespace

// Numbers lines from 1. A final '\n' adds no empty line: "a\n\nb\n" gives three.
std::vector<SourceLine> source_lines(std::string_view text) {
  std::vector<SourceLine> lines;
  int number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back({++number, std::string(text.substr(at, end - at))});
    at = end + 1;
  }
  return lines;
}

bool is_hand_set(const std::vector<SourceLine>& lines) {
  if (lines.empty() || lines[0].text.rfind("@article ", 0) != 0 ||
      lines[0].text.find(" | ") == std::string::npos) {
    return true;  // the reader says what is wrong with the @article line
  }
  for (const SourceLine& line : lines) {
    if (trim_end(line.text) == "@hand-set") return true;
  }
  // The house opening: a title line, then a rule of '═' only.
  std::vector<std::string_view> text;
  // Takes the first two lines that are not directives. Empty lines count, so an article with a
  // blank line below @article is not taken as having the house opening.
  for (size_t i = 1; i < lines.size() && text.size() < 2; ++i) {
    if (lines[i].text.rfind("@", 0) == 0) continue;
    text.push_back(lines[i].text);
  }
  if (text.size() < 2 || is_blank(text[0])) return false;
  std::string_view rule = text[1];
  while (!rule.empty() && rule.back() == ' ') rule.remove_suffix(1);
  // '═' is three bytes in UTF-8, so a rule needs at least three of them. A length that is not a
  // multiple of three leaves a short last piece, which fails the comparison.
  if (rule.size() < 3 * 3) return false;
  for (size_t i = 0; i < rule.size(); i += 3) {
    if (rule.substr(i, 3) != "═") return false;
  }
  return true;
}

// `lines` must not be empty, as the @article line is copied from lines[0]; is_hand_set returns
// true for an empty list, so a false answer from it guarantees this.
std::vector<SourceLine> typeset_article(const std::vector<SourceLine>& lines,
                                        const std::string& title,
                                        const std::string& author,
                                        Language language,
                                        std::vector<TypesetProblem>& problems) {
  const std::vector<Item> items = items_of(lines);
  std::vector<SourceLine> out = {lines[0]};
  bool has_text = false;
  for (const Item& item : items) {
    has_text = has_text || item.kind == Item::Kind::paragraph ||
               item.kind == Item::Kind::block ||
               item.kind == Item::Kind::heading;
  }
  if (!has_text) {
    problems.push_back({lines[0].file_line,
                        "the article has no text: write its paragraphs "
                        "below the @article line"});
    return out;
  }
  // The page numbers' width follows the page count: set again until the
  // count the first lines made room for is the count that came out.
  std::vector<std::vector<SourceLine>> pages;
  // Kept apart from `problems` and emptied for each attempt, so that a message is not repeated and
  // none remains from a page count that was given up.
  std::vector<TypesetProblem> set_problems;
  size_t count = 1;
  for (int attempt = 0; attempt < 4; ++attempt) {
    set_problems.clear();
    Layout layout(count, language, set_problems);
    layout.opening(title, author, lines[0].file_line);
    bool after_heading = false;
    for (size_t i = 0; i < items.size(); ++i) {
      const Item& item = items[i];
      switch (item.kind) {
        case Item::Kind::paragraph:
          layout.paragraph(item, item.gap_before && !after_heading);
          break;
        case Item::Kind::heading:
          layout.heading(item, lines_after(items, i));
          break;
        case Item::Kind::block:
          layout.block(item);
          break;
        case Item::Kind::page_break:
          layout.new_page();
          break;
        case Item::Kind::directive:
          layout.directive(item);
          break;
      }
      after_heading = item.kind == Item::Kind::heading;
    }
    pages = layout.finish();
    // If the first attempt assumes 1 page and 12 come out, the next leaves room for "n/12", one
    // column more. When that gives 12 again, the setting is final.
    if (pages.size() == count) break;
    count = pages.size();
  }
  problems.insert(problems.end(), set_problems.begin(), set_problems.end());
  for (size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) out.push_back({pages[p].front().file_line, "@page"});
    for (SourceLine& line : pages[p]) out.push_back(std::move(line));
  }
  return out;
}

std::string contents_line(const std::string& line) {
  const size_t bar = line.find(" | ");
  if (bar == std::string::npos || line.find("...") != std::string::npos) {
    return line;
  }
  std::string title = trim_end(line.substr(0, bar));
  std::string author = line.substr(bar + 3);
  while (!author.empty() && author.front() == ' ') author.erase(0, 1);
  author = trim_end(author);
  const size_t used = characters(title) + characters(author) + 2;
  // A title of 10 and an author of 12 characters use 24 with the two spaces, leaving 20 dots. When
  // fewer than three would fit, three are set and the line grows past 44; the test also keeps the
  // unsigned subtraction from wrapping.
  const size_t dots = used + 3 <= columns ? columns - used : 3;
  return title + " " + std::string(dots, '.') + " " + author;
}

bool keeps_with_next(std::string_view word, std::string_view next,
                     Language language) {
  // Tested before the language, so "64 000" stays together in both. Below it `next` no longer
  // matters: in Polish a number or one-letter word is kept with whatever follows.
  if (is_leading_group(word) && is_following_group(next)) return true;
  if (language != Language::polish) return false;
  return is_one_letter_word(word) || is_number(word);
}

}  // namespace tools
