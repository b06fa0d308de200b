#include "tools/text_source.h"

#include "tools/mazovia.h"

namespace tools {
namespace {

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
    case U'\t': return ": use spaces";
    case U'\r': return ": save the file with LF line ends";
    case U'\u201C': case U'\u201D': case U'\u201E': case U'\u00AB':
    case U'\u00BB': return ": use \"";
    case U'\u2018': case U'\u2019': case U'\u201A': return ": use '";
    case U'\u2013': case U'\u2014': case U'\u2212': return ": use -";
    case U'\u2026': return ": use ...";
    case U'\u00A0': return ": use a plain space";
    case U'<': case U'>': case U'@': return " (no glyph in the font sheet)";
    case U'\uFEFF': return ": save the file as UTF-8 without a byte order mark";
    default: return " (no glyph in the font sheet)";
  }
}

class Reader {
 public:
  Reader(const std::string& name, bool contents, int first_page,
         std::vector<Diagnostic>& errors)
      : contents_(contents), first_page_(first_page), errors_(errors) {
    file_.name = name;
  }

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

  void read(std::string_view text) {
    int file_line = 0;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      ++file_line;
      read_line(file_line, text.substr(at, end - at));
      at = end + 1;
    }
    if (!contents_ && !file_.has_article) {
      error(0, "no @article line (the first line must be "
               "\"@article TITLE | AUTHOR\")", false);
    }
    close_page();
  }

  SourceFile take() { return std::move(file_); }

 private:
  void read_line(int file_line, std::string_view raw) {
    if (!raw.empty() && raw[0] == '@') {
      read_directive(file_line, raw);
      return;
    }
    if (!contents_ && !file_.has_article && !reported_missing_article_) {
      error(file_line, "text before the @article line (the first line must "
                       "be \"@article TITLE | AUTHOR\")", false);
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
    if (rest == "@page") {
      if (!page_open_) open_page(file_line);
      close_page();
      open_page(file_line + 1);
      return;
    }
    if (raw.substr(0, 9) == "@article " || rest == "@article") {
      read_article(file_line, rest);
      return;
    }
    error(file_line, "unknown directive \"" + std::string(rest) +
                         "\" (known: @article, @page, @#)", false);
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
    std::string_view body = rest.substr(std::min<size_t>(rest.size(), 9));
    const size_t bar = body.find(" | ");
    const auto trim = [](std::string_view s) {
      while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
      while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
      return std::string(s);
    };
    file_.has_article = true;
    file_.article_line = file_line;
    if (bar == std::string_view::npos) {
      error(file_line, "@article needs \"TITLE | AUTHOR\"", false);
      return;
    }
    file_.title = trim(body.substr(0, bar));
    file_.author = trim(body.substr(bar + 3));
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
    while (!pending_.empty() && pending_.back().text.empty()) {
      pending_.pop_back();
    }
    TextPage& page = file_.pages.back();
    int line_number = 0;
    for (const auto& p : pending_) {
      ++line_number;
      page.lines.push_back(convert_line(p.file_line, line_number, p.text));
      if (line_number == max_lines_per_page + 1) {
        error(p.file_line,
              std::to_string(pending_.size()) + " lines on the page, at most " +
                  std::to_string(max_lines_per_page),
              true, line_number);
      }
    }
    pending_.clear();
    const size_t size = page_bytes(page).size();
    if (page.lines.empty()) {
      error(page.file_line,
            "the page has no text (an @page directly after another, or "
            "after @article?)");
    } else if (size < min_page_bytes || size > max_page_bytes) {
      error(page.file_line,
            std::to_string(size) + " bytes once converted, a page holds " +
                std::to_string(min_page_bytes) + " to " +
                std::to_string(max_page_bytes));
    }
  }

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

  struct Pending {
    int file_line;
    std::string text;
  };

  SourceFile file_;
  bool contents_;
  int first_page_;
  std::vector<Diagnostic>& errors_;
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
    if (i > 0) bytes.push_back(line_end);
    bytes.insert(bytes.end(), page.lines[i].bytes.begin(),
                 page.lines[i].bytes.end());
  }
  bytes.push_back(page_end);
  return bytes;
}

SourceFile parse_source(const std::string& name, std::string_view text,
                        bool contents, int first_page,
                        std::vector<Diagnostic>& errors) {
  Reader reader(name, contents, first_page, errors);
  reader.read(text);
  return reader.take();
}

}  // namespace tools
