/*
 * Turns one source text into pages of Mazovia bytes and gathers what is wrong with it as
 * diagnostics. parse_source normalises line ends, refuses a text that is not UTF-8 with a single
 * message, and then prepares the lines: contents files go through contents_line, articles not set
 * by hand through typeset_article. A Reader collects the result into pages, converts each page as
 * it closes, and runs the file-wide checks once the last one is closed. page_bytes joins a page
 * into one run of bytes, and format_diagnostic words a message.
 */
#include "tools/text_source.h"

#include <optional>

#include "tools/mazovia.h"
#include "tools/text_encoding.h"
#include "tools/typeset.h"
#include "tools/typography.h"

namespace tools {
namespace {

// 11, 12 and 13 take "th" in every hundred, so the last digit counts only outside them: 22 gives
// 22nd, but 112 gives 112th.
std::string ordinal(int n) {
  const int tens = n % 100;
  const char* suffix = "th";
  if (tens < 11 || tens > 13) {
    if (n % 10 == 1) suffix = "st";
    if (n % 10 == 2) suffix = "nd";
    if (n % 10 == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

// What to write instead of a character the font cannot show.
std::string hint_for(char32_t c) {
  switch (c) {
    case U'\t':
      return ": use spaces";
    case U'\r':
      return ": save the file with LF line ends";
    case U'\u201C':
    case U'\u201D':
    case U'\u201E':
    case U'\u00AB':
    case U'\u00BB':
      return ": use \"";
    case U'\u2018':
    case U'\u2019':
    case U'\u201A':
      return ": use '";
    case U'\u2013':
    case U'\u2014':
    case U'\u2212':
      return ": use -";
    case U'\u2026':
      return ": use ...";
    case U'\u00A0':
      return ": use a plain space";
    case U'<':
    case U'>':
    case U'@':
      return " (no glyph in the font sheet)";
    case U'\uFEFF':
      return ": save the file as UTF-8 without a byte order mark";
    default:
      return " (no glyph in the font sheet)";
  }
}

// The page number keeps at least this many spaces from the text of the line
// it ends.
constexpr size_t page_number_gap = 2;

using Bytes = std::vector<uint8_t>;

// The line without its trailing spaces (the closing 45th among them).
std::string_view visible(const Bytes& line) {
  size_t n = line.size();
  while (n > 0 && line[n - 1] == ' ') --n;
  // The view points into the line's own bytes, so it must not outlive the line or a change to it.
  return {reinterpret_cast<const char*>(line.data()), n};
}

// "TITLE | AUTHOR", the text after "@article ", split at its first " | "
// with the spaces round each part dropped; false when it has no " | ".
bool split_byline(std::string_view body, std::string& title,
                  std::string& author) {
  const auto trim = [](std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
  };
  // The bar needs a space on both sides to count, so "A|B" has no separator; a second " | " stays
  // in the author.
  const size_t bar = body.find(" | ");
  if (bar == std::string_view::npos) return false;
  title = trim(body.substr(0, bar));
  author = trim(body.substr(bar + 3));
  return true;
}

std::string visible_utf8(const Bytes& line) {
  const std::string_view v = visible(line);
  return utf8_from_mazovia(Bytes(v.begin(), v.end()));
}

// Shades, box-drawing pieces and blocks.
bool is_graphics(uint8_t b) { return b >= 0xB0 && b <= 0xDF; }

// A line of running text: it starts in column 1 with neither a space nor a
// box-drawing piece. Listings, tables, diagrams, bylines and rules start
// with one of those; they are the blocks.
bool is_prose(const Bytes& line) {
  return !visible(line).empty() && line[0] != ' ' && !is_graphics(line[0]);
}
bool is_block(const Bytes& line) {
  return !visible(line).empty() && !is_prose(line);
}

// Expects text without trailing spaces, as visible gives it; "a b " would yield an empty word.
std::string_view last_word(std::string_view text) {
  const size_t space = text.rfind(' ');
  return space == std::string_view::npos ? text : text.substr(space + 1);
}

std::string_view first_word(std::string_view text) {
  return text.substr(0, text.find(' '));
}

bool is_lone_word(const Bytes& line) {
  return is_prose(line) && visible(line).find(' ') == std::string_view::npos;
}

// The line ends a sentence: ".", "!" or "?", perhaps inside a closing
// bracket or quote.
bool ends_sentence(const Bytes& line) {
  // Closers are peeled off one after another, so a line ending in .") still counts as a finished
  // sentence.
  std::string_view v = visible(line);
  while (!v.empty() &&
         (v.back() == ')' || v.back() == '"' || v.back() == '\'')) {
    v.remove_suffix(1);
  }
  return !v.empty() && (v.back() == '.' || v.back() == '!' || v.back() == '?');
}

std::string utf8_of(std::string_view word) {
  return utf8_from_mazovia(Bytes(word.begin(), word.end()));
}

// The word without the punctuation behind it ("kHz," "MB)").
std::string_view bare(std::string_view word) {
  while (!word.empty() && std::string_view(".,;:!?)\"'").find(word.back()) !=
                              std::string_view::npos) {
    word.remove_suffix(1);
  }
  return word;
}

// The word is Mazovia bytes while the unit list is UTF-8, so it is converted before the
// comparison, which is exact in case.
bool is_unit(std::string_view word) {
  const std::string text = utf8_of(bare(word));
  for (const std::string& unit : line_break_units()) {
    if (text == unit) return true;
  }
  return false;
}

// What is wrong with breaking the text between `line` and `next` (empty at
// the end of the file), if anything.
std::optional<std::string> break_fault(const Bytes& line, const Bytes& next,
                                       Language language) {
  if (!is_prose(line)) return std::nullopt;
  const bool polish = language == Language::polish;
  const std::string_view end = last_word(visible(line));
  // This test comes before the one on next, so it also applies before a blank line, before a block
  // and at the end of the file.
  if (polish && is_one_letter_word(end)) {
    return "the one-letter word \"" + std::string(end) +
           "\" ends the line: move it to the start of the next";
  }
  if (!is_prose(next)) return std::nullopt;
  const std::string_view start = first_word(visible(next));
  if (polish && is_number(end) && is_unit(start)) {
    return "the number \"" + utf8_of(end) + "\" ends the line and its unit \"" +
           utf8_of(bare(start)) + "\" starts the next: keep them on one line";
  }
  // The second group is cut to three characters for the message, which leaves out punctuation:
  // "000," is shown as "000".
  if (is_leading_group(end) && is_following_group(start)) {
    return "the number \"" + utf8_of(end) + " " + utf8_of(start.substr(0, 3)) +
           "\" is split over two lines: keep its digit groups together";
  }
  return std::nullopt;
}

// Builds one SourceFile from prepared lines. Text waits in pending_ while a page is open and is
// converted when close_page runs, at an @page or at the end of the input. Problems go to the
// caller's errors and reading goes on, so one run can report several. A Reader serves one file:
// call read once, then take, which moves the result out.
class Reader {
 public:
  Reader(const std::string& name, bool contents, int first_page,
         Language language, bool typeset, std::vector<Diagnostic>& errors)
      : contents_(contents),
        first_page_(first_page),
        language_(language),
        typeset_(typeset),
        errors_(errors) {
    file_.name = name;
  }

  // The page meant is the one opened last, so on_page needs at least one opened page. With
  // first_page_ 12 and three pages opened so far, the error is on page 14, the 3rd of the file.
  void error(int file_line, std::string message, bool on_page = true,
             int line = 0) {
    Diagnostic d;
    d.file = file_.name;
    d.file_line = file_line;
    if (on_page) {
      d.page_in_file = static_cast<int>(file_.pages.size());
      d.page = first_page_ + d.page_in_file - 1;
      d.line = line;
    }
    d.message = std::move(message);
    errors_.push_back(std::move(d));
  }

  // An error on page `index` (0-based) of the file, line `line` (1-based) of
  // that page.
  void error_on_page(size_t index, int line, std::string message) {
    const TextPage& page = file_.pages[index];
    Diagnostic d;
    d.file = file_.name;
    d.file_line = line >= 1 && line <= static_cast<int>(page.lines.size())
                      ? page.lines[static_cast<size_t>(line) - 1].file_line
                      : page.file_line;
    d.page_in_file = static_cast<int>(index) + 1;
    d.page = first_page_ + static_cast<int>(index);
    d.line = line;
    d.message = std::move(message);
    errors_.push_back(std::move(d));
  }

  void read(const std::vector<SourceLine>& lines) {
    for (const SourceLine& line : lines) read_line(line.file_line, line.text);
    if (!contents_ && !file_.has_article) {
      error(0,
            "no @article line (the first line must be "
            "\"@article TITLE | AUTHOR\")",
            false);
    }
    // No @page follows the last page, so it is closed here; until then its lines are unconverted
    // and the checks below would miss them.
    close_page();
    if (!contents_ && file_.has_article && file_.pages.empty() && !typeset_) {
      error(file_.article_line,
            "the article has no text: write its pages below the @article "
            "line",
            false);
    }
    // The order matters: page numbers go in after the line break checks, which would otherwise
    // take "1/5" for the last word of a first line, and before the size check, which must count
    // their bytes.
    check_line_breaks();
    check_page_ends();
    if (!contents_) add_page_numbers();
    check_page_sizes();
  }

  SourceFile take() { return std::move(file_); }

 private:
  void read_line(int file_line, std::string_view raw) {
    if (!raw.empty() && raw[0] == '@') {
      read_directive(file_line, raw);
      return;
    }
    if (!contents_ && !file_.has_article && !reported_missing_article_) {
      error(file_line,
            "text before the @article line (the first line must "
            "be \"@article TITLE | AUTHOR\")",
            false);
      reported_missing_article_ = true;
    }
    if (!page_open_) open_page(file_line);
    pending_.push_back({file_line, std::string(raw)});
  }

  void read_directive(int file_line, std::string_view raw) {
    if (raw.substr(0, 2) == "@#") return;
    std::string_view rest = raw;
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r')) {
      rest.remove_suffix(1);
    }
    // For an article, parse_source has already acted on is_hand_set before the Reader sees the
    // lines.
    if (rest == "@hand-set") return;
    if (rest == "@page") {
      // Opening a page just to close it makes close_page report an empty page when @page comes
      // straight after @article. The next page opens at once, so an @page at the end of the file
      // is reported the same way.
      if (!page_open_) open_page(file_line);
      close_page();
      open_page(file_line + 1);
      return;
    }
    // raw is tested because rest has lost its trailing spaces. A bare "@article" is let through so
    // that read_article can ask for the byline, while "@articles" falls to the error below.
    if (raw.substr(0, 9) == "@article " || rest == "@article") {
      read_article(file_line, rest);
      return;
    }
    error(file_line,
          "unknown directive \"" + std::string(rest) +
              "\" (known: @article, @page, @hand-set, @#)",
          false);
  }

  void read_article(int file_line, std::string_view rest) {
    if (contents_) {
      error(file_line, "the contents file has no @article line", false);
      return;
    }
    if (file_line != 1 || file_.has_article) {
      error(file_line, "@article must be the first line of the file", false);
      return;
    }
    // Set before the byline is checked, so a faulty byline does not also bring the message about a
    // missing @article line.
    file_.has_article = true;
    file_.article_line = file_line;
    // 9 is the length of "@article ". A bare "@article" has 8 characters, and substr throws for a
    // start past the end, so min makes the body empty instead.
    if (!split_byline(rest.substr(std::min<size_t>(rest.size(), 9)),
                      file_.title, file_.author)) {
      error(file_line, "@article needs \"TITLE | AUTHOR\"", false);
      return;
    }
    if (file_.title.empty() || file_.author.empty()) {
      error(file_line, "@article needs a title and an author", false);
    }
  }

  void open_page(int file_line) {
    file_.pages.push_back({file_line, {}});
    page_open_ = true;
  }

  // Drops trailing spaces and the blank lines at the end, converts and
  // checks each line, then the page as a whole.
  void close_page() {
    if (!page_open_) return;
    page_open_ = false;
    for (auto& p : pending_) {
      while (!p.text.empty() && p.text.back() == ' ') p.text.pop_back();
    }
    // Only blank lines at the end go; those at the top or between lines stay and count towards the
    // line limit.
    while (!pending_.empty() && pending_.back().text.empty()) {
      pending_.pop_back();
    }
    TextPage& page = file_.pages.back();
    int line_number = 0;
    for (const auto& p : pending_) {
      ++line_number;
      page.lines.push_back(convert_line(p.file_line, line_number, p.text));
      // Reported once, at the first line too many, with the full count. The extra lines are still
      // converted, so their own errors show up too.
      if (line_number == max_lines_per_page + 1) {
        error(p.file_line,
              std::to_string(pending_.size()) + " lines on the page, at most " +
                  std::to_string(max_lines_per_page),
              true, line_number);
      }
    }
    pending_.clear();
    if (page.lines.empty()) {
      error(page.file_line,
            "the page has no text (an @page directly after another, or "
            "after @article?)");
    }
  }

  // Every line break of the file, the page ends included: no number is
  // parted from its unit or from its own digit groups, and no one-letter
  // word is left at the end of a line.
  void check_line_breaks() {
    // This points into the pages' line vectors, which must not change during the walk. It carries
    // over from page to page, so a page's last line is checked against the first line of the next
    // page that has any.
    const TextLine* before = nullptr;
    size_t before_page = 0;
    int before_line = 0;
    for (size_t p = 0; p < file_.pages.size(); ++p) {
      const auto& lines = file_.pages[p].lines;
      for (size_t l = 0; l < lines.size(); ++l) {
        if (before != nullptr) {
          if (auto why =
                  break_fault(before->bytes, lines[l].bytes, language_)) {
            error_on_page(before_page, before_line, *why);
          }
        }
        before = &lines[l];
        before_page = p;
        before_line = static_cast<int>(l) + 1;
      }
    }
    if (before != nullptr) {
      if (auto why = break_fault(before->bytes, {}, language_)) {
        error_on_page(before_page, before_line, *why);
      }
    }
  }

  // What the end of a page may not be: a lone word carried over from the
  // line above, or a listing or table that goes on over the page.
  void check_page_ends() {
    for (size_t p = 0; p < file_.pages.size(); ++p) {
      const auto& lines = file_.pages[p].lines;
      if (lines.empty()) continue;
      const int last = static_cast<int>(lines.size());
      const bool last_page = p + 1 == file_.pages.size();
      // A lone word counts as carried over only if the line above is prose that has not ended its
      // sentence. last >= 2 must be tested before that line is indexed.
      if (!typeset_ && !last_page && last >= 2 &&
          is_lone_word(lines[last - 1].bytes) &&
          is_prose(lines[last - 2].bytes) &&
          !ends_sentence(lines[last - 2].bytes)) {
        error_on_page(p, last,
                      "\"" + visible_utf8(lines[last - 1].bytes) +
                          "\" alone ends the page, carried over from the line "
                          "above: take a word or two along, or pull it up");
      }
      // The last_page test must come before the look at pages[p + 1], which does not exist for the
      // last page.
      if (!typeset_ && !last_page && is_block(lines[last - 1].bytes) &&
          !file_.pages[p + 1].lines.empty() &&
          is_block(file_.pages[p + 1].lines.front().bytes)) {
        error_on_page(p, last,
                      "a listing or table runs over the end of the page (it "
                      "goes on at the top of the next one): keep it on one "
                      "page");
      }
    }
  }

  // "n/m" at the right end of the first line of each article page: page n of
  // the article's m. The line's own text must leave room for it.
  void add_page_numbers() {
    // Empty pages are counted and keep their place, so n matches the page's position in the file.
    const size_t count = file_.pages.size();
    for (size_t p = 0; p < count; ++p) {
      TextPage& page = file_.pages[p];
      if (page.lines.empty()) continue;
      const std::string number =
          std::to_string(p + 1) + "/" + std::to_string(count);
      std::vector<uint8_t>& bytes = page.lines.front().bytes;
      size_t used = bytes.size();
      if (used > max_visible_columns) used = max_visible_columns;
      while (used > 0 && bytes[used - 1] == ' ') --used;
      // With 44 visible columns and the number "3/12", room is 40, and the text may run to column
      // 38 to leave the gap of 2.
      const size_t room = max_visible_columns - number.size();
      if (used > 0 && used + page_number_gap > room) {
        error_on_page(p, 1,
                      "the page number \"" + number +
                          "\" stands at the right end of this line: its text "
                          "may run to column " +
                          std::to_string(room - page_number_gap) + ", not " +
                          std::to_string(used));
        continue;
      }
      // Pads a short line or drops trailing spaces of a long one; no text is cut, as the test
      // above has kept it within room. The finished line is max_visible_columns + 1 bytes long.
      bytes.resize(room, ' ');
      bytes.insert(bytes.end(), number.begin(), number.end());
      bytes.push_back(' ');  // a full line always ends in a space
    }
  }

  void check_page_sizes() {
    for (size_t p = 0; p < file_.pages.size(); ++p) {
      const TextPage& page = file_.pages[p];
      if (page.lines.empty()) continue;
      const size_t size = page_bytes(page).size();
      if (size > max_page_bytes) {
        error_on_page(p, 0,
                      std::to_string(size) +
                          " bytes once converted, a page holds at most " +
                          std::to_string(max_page_bytes));
      }
    }
  }

  // Columns count characters, not bytes: "ą" takes one column although it is two bytes in UTF-8. A
  // rejected character yields no byte but still counts, so later column numbers stay true to the
  // text.
  TextLine convert_line(int file_line, int line_number,
                        const std::string& text) {
    TextLine line{file_line, {}};
    int column = 0;
    for (size_t at = 0; at < text.size();) {
      const Utf8Char u = decode_utf8(text, at);
      ++column;
      if (!u.valid) {
        error(file_line,
              "column " + std::to_string(column) + ": not valid UTF-8", true,
              line_number);
      } else if (const auto b = mazovia_from_unicode(u.c)) {
        line.bytes.push_back(*b);
      } else {
        error(file_line,
              "column " + std::to_string(column) + ": character " +
                  describe_char(u.c) + " not allowed" + hint_for(u.c),
              true, line_number);
      }
      at += u.length;
    }
    if (column > max_visible_columns) {
      error(file_line,
            std::to_string(column) + " characters, at most " +
                std::to_string(max_visible_columns),
            true, line_number);
    } else if (column == max_visible_columns) {
      line.bytes.push_back(' ');  // a full line always ends in a space
    }
    return line;
  }

  // Lines wait here with their source line, as only the end of the page shows which blank lines
  // are trailing.
  struct Pending {
    int file_line;
    std::string text;
  };

  SourceFile file_;
  bool contents_;
  int first_page_;
  Language language_;
  bool typeset_;
  std::vector<Diagnostic>& errors_;
  // True while the last of file_.pages is still taking lines into pending_.
  bool page_open_ = false;
  bool reported_missing_article_ = false;
  std::vector<Pending> pending_;
};

}  // namespace

std::string format_diagnostic(const Diagnostic& d) {
  std::string out = d.file;
  if (d.file_line > 0) out += ":" + std::to_string(d.file_line);
  out += ": ";
  if (d.page >= 0) {
    out += "page " + std::to_string(d.page);
    if (d.page_in_file > 0) {
      out += " (" + ordinal(d.page_in_file) + " of the file)";
    }
    if (d.line > 0) out += ", line " + std::to_string(d.line);
    out += ": ";
  }
  return out + d.message;
}

std::vector<uint8_t> page_bytes(const TextPage& page) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < page.lines.size(); ++i) {
    // The line end separates lines and does not follow the last, which page_end closes: lines of
    // 10 and 20 bytes make 32.
    if (i > 0) bytes.push_back(line_end);
    bytes.insert(bytes.end(), page.lines[i].bytes.begin(),
                 page.lines[i].bytes.end());
  }
  bytes.push_back(page_end);
  return bytes;
}

// Built on the first call and kept for the life of the program, so callers may hold the reference.
const std::vector<std::string>& line_break_units() {
  static const std::vector<std::string> units = {
      "Hz",     "kHz",   "MHz",     "B",       "KB",     "kB",
      "MB",     "ms",    "s",       "dB",      "%",      "bit",
      "bity",   "bitów", "bitach",  "bitami",  "bajt",   "bajty",
      "bajtów", "bajtu", "bajtach", "bajtami", "bajtem",
  };
  return units;
}

// Problems are appended to errors, which is not cleared, so a caller may gather several files in
// one list. A SourceFile comes back even after errors; one that is not UTF-8 has unreadable set
// and no pages read.
SourceFile parse_source(const std::string& name, std::string_view raw,
                        bool contents, int first_page,
                        std::vector<Diagnostic>& errors, Language language) {
  const std::string text = normalise_line_ends(raw);
  if (const size_t bad = first_invalid_utf8(text); bad != std::string::npos) {
    // One line for the whole file: it is in another code page.
    Diagnostic d;
    d.file = name;
    d.file_line = 1;
    for (size_t i = 0; i < bad; ++i) d.file_line += text[i] == '\n';
    const std::string code_page = likely_code_page(text);
    d.message =
        "not UTF-8" +
        (code_page.empty() ? std::string() : ": it looks like " + code_page) +
        "; save it as UTF-8";
    errors.push_back(std::move(d));
    SourceFile file;
    file.name = name;
    file.unreadable = true;
    return file;
  }
  std::vector<SourceLine> lines = source_lines(text);
  bool typeset = false;
  if (contents) {
    for (SourceLine& line : lines) {
      // Directives such as @page must reach the Reader unchanged, so only the other lines go
      // through contents_line.
      if (line.text.empty() || line.text[0] != '@') {
        line.text = contents_line(line.text);
      }
    }
  } else if (!is_hand_set(lines)) {
    // is_hand_set has seen "@article " on the first line; a byline without
    // its " | " the reader reports.
    std::string title;
    std::string author;
    split_byline(std::string_view(lines[0].text).substr(9), title, author);
    std::vector<TypesetProblem> problems;
    lines = typeset_article(lines, title, author, language, problems);
    for (const TypesetProblem& p : problems) {
      Diagnostic d;
      d.file = name;
      d.file_line = p.file_line;
      d.message = p.message;
      errors.push_back(std::move(d));
    }
    // Makes the Reader skip its checks for an article without text and for what ends a page.
    typeset = true;
  }
  Reader reader(name, contents, first_page, language, typeset, errors);
  reader.read(lines);
  SourceFile file = reader.take();
  file.typeset = typeset;
  return file;
}

}  // namespace tools
