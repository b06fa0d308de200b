#include "tools/issue.h"

#include <map>
#include <optional>

#include "content/contents_links.h"
#include "tools/mazovia.h"

namespace tools {
namespace {

using content::contents_link_table;

constexpr int lines_per_contents_page = 17;

// Lines of the contents pages with no link: which must stay empty, which hold
// a heading.
struct ContentsLayout {
  int page;
  int line;  // 0-based
  bool heading;
};
// Page 1 may go on below its last article, from line 9, with lines that open
// nothing (the issue's credits, say).
constexpr ContentsLayout unlinked_lines[] = {
    {0, 0, true},  {0, 12, false}, {0, 13, true},
    {1, 4, false}, {1, 5, true},   {1, 8, false},
};

// The link table's articles follow one another from page 2 to the last page.
constexpr bool links_cover_the_issue() {
  int next = 2;
  int articles = 0;
  for (const auto& link : contents_link_table) {
    if (link.first_page == 0) continue;
    if (link.first_page != next || link.last_page < link.first_page) {
      return false;
    }
    next = link.last_page + 1;
    ++articles;
  }
  return next == issue_page_count && articles == article_count;
}
static_assert(links_cover_the_issue());

std::string base_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// NN of an "NN-slug.txt" name, or nullopt.
std::optional<int> file_number(const std::string& name) {
  if (name.size() < 8 || name.compare(name.size() - 4, 4, ".txt") != 0) {
    return std::nullopt;
  }
  if (!isdigit(static_cast<unsigned char>(name[0])) ||
      !isdigit(static_cast<unsigned char>(name[1])) || name[2] != '-') {
    return std::nullopt;
  }
  return (name[0] - '0') * 10 + (name[1] - '0');
}

std::string pages_text(int first, int last) {
  if (first == last) return "page " + std::to_string(first) + " (1 page)";
  return "pages " + std::to_string(first) + "-" + std::to_string(last) + " (" +
         std::to_string(last - first + 1) + " pages)";
}

Diagnostic file_error(const std::string& file, std::string message) {
  Diagnostic d;
  d.file = file;
  d.message = std::move(message);
  return d;
}

Diagnostic line_error(const std::string& file, const TextPage& page,
                      int page_number, int line, std::string message) {
  Diagnostic d;
  d.file = file;
  d.file_line = line < static_cast<int>(page.lines.size())
                    ? page.lines[line].file_line
                    : page.file_line;
  d.page = page_number;
  d.page_in_file = page_number + 1;
  d.line = line + 1;
  d.message = std::move(message);
  return d;
}

std::string line_utf8(const TextLine& line) {
  std::vector<uint8_t> bytes = line.bytes;
  if (bytes.size() > max_visible_columns) bytes.resize(max_visible_columns);
  return utf8_from_mazovia(bytes);
}

bool looks_like_article_line(const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i + 2 < bytes.size(); ++i) {
    if (bytes[i] == '.' && bytes[i + 1] == '.' && bytes[i + 2] == '.') {
      return true;
    }
  }
  return false;
}

// The contents line for an article: title, a space, a leader of at least
// three dots, a space and the author, 44 characters and the closing space.
void check_article_line(const std::string& path, const TextPage& page,
                        int page_number, int line, const SourceFile* article,
                        int first, int last, std::vector<Diagnostic>& errors) {
  const std::string where = "the contents link opens " + pages_text(first, last);
  if (line >= static_cast<int>(page.lines.size())) {
    errors.push_back(line_error(path, page, page_number, line,
                                "missing: this line is an article line (" +
                                    where + ")"));
    return;
  }
  const std::vector<uint8_t>& bytes = page.lines[line].bytes;
  const auto fail = [&](const std::string& why) {
    errors.push_back(line_error(path, page, page_number, line,
                                "\"" + line_utf8(page.lines[line]) + "\": " +
                                    why + " (" + where + ")"));
  };
  if (bytes.size() != max_visible_columns + 1) {
    fail("an article line has 44 characters, this one " +
         std::to_string(bytes.size() < max_visible_columns + 1
                            ? bytes.size()
                            : bytes.size() - 1));
    return;
  }
  if (article == nullptr || !article->has_article || article->title.empty() ||
      article->author.empty()) {
    return;  // the article file's own messages say what is wrong
  }
  const auto title = mazovia_from_utf8(article->title);
  const auto author = mazovia_from_utf8(article->author);
  if (!title || !author) {
    fail("the @article line of " + article->name +
         " has a character with no glyph");
    return;
  }
  const std::string expected = "\"" + article->title + " ... " +
                               article->author + "\" (from " + article->name +
                               ")";
  const size_t head = title->size() + 1;
  const size_t tail = author->size() + 1;
  const size_t visible = max_visible_columns;
  if (head + tail + 3 > visible) {
    fail("title and author of " + article->name +
         " leave no room for a leader of three dots");
    return;
  }
  bool ok = std::equal(title->begin(), title->end(), bytes.begin()) &&
            bytes[title->size()] == ' ' &&
            std::equal(author->begin(), author->end(),
                       bytes.begin() + (visible - author->size())) &&
            bytes[visible - tail] == ' ';
  for (size_t i = head; ok && i < visible - tail; ++i) ok = bytes[i] == '.';
  if (!ok) fail("expected " + expected);
}

void check_contents(const SourceFile& contents,
                    const std::map<int, const SourceFile*>& articles,
                    std::vector<Diagnostic>& errors) {
  const std::string& path = contents.name;
  const auto entries = article_entries();
  for (int p = 0; p < 2; ++p) {
    const TextPage& page = contents.pages[p];
    for (int line = 0; line < lines_per_contents_page; ++line) {
      const int entry = lines_per_contents_page * p + line + 1;
      const content::ContentsLink& link = contents_link_table[entry];
      const bool present = line < static_cast<int>(page.lines.size());
      if (link.first_page != 0) {
        int article = 0;
        for (int a = 0; a < article_count; ++a) {
          if (entries[a] == entry) article = a + 1;
        }
        const auto found = articles.find(article);
        check_article_line(path, page, p, line,
                           found == articles.end() ? nullptr : found->second,
                           link.first_page, link.last_page, errors);
        continue;
      }
      if (!present) continue;
      const TextLine& text = page.lines[line];
      if (looks_like_article_line(text.bytes)) {
        errors.push_back(line_error(
            path, page, p, line,
            "\"" + line_utf8(text) +
                "\": this line opens nothing, so it must not look like an "
                "article line (no leader of dots)"));
      }
      for (const ContentsLayout& layout : unlinked_lines) {
        if (layout.page != p || layout.line != line) continue;
        if (layout.heading && text.bytes.empty()) {
          errors.push_back(line_error(path, page, p, line,
                                      "this line holds a section heading"));
        }
        if (!layout.heading && !text.bytes.empty()) {
          errors.push_back(line_error(
              path, page, p, line,
              "\"" + line_utf8(text) + "\": this line stays empty"));
        }
      }
    }
  }
}

}  // namespace

std::array<int, article_count> article_entries() {
  std::array<int, article_count> entries{};
  int n = 0;
  for (int e = 0; e < content::contents_link_count; ++e) {
    if (contents_link_table[e].first_page != 0) entries[n++] = e;
  }
  return entries;
}

bool build_issue(const std::vector<SourceText>& sources, Issue& issue,
                 std::vector<Diagnostic>& errors) {
  const size_t errors_before = errors.size();
  const auto entries = article_entries();
  std::map<int, const SourceText*> by_number;
  for (const SourceText& source : sources) {
    const std::string name = base_name(source.path);
    const auto number = file_number(name);
    if (!number || *number > article_count) {
      errors.push_back(file_error(
          source.path, "not a text source name: NN-slug.txt with NN from 00 "
                       "(contents) to 20"));
      continue;
    }
    const auto [it, inserted] = by_number.emplace(*number, &source);
    if (!inserted) {
      errors.push_back(file_error(
          source.path, "a second file for number " + name.substr(0, 2) +
                           " (the first is " + it->second->path + ")"));
    }
  }
  for (int n = 0; n <= article_count; ++n) {
    if (by_number.count(n) != 0) continue;
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", n);
    std::string what = "the two contents pages (pages 0-1)";
    if (n > 0) {
      const auto& link = contents_link_table[entries[n - 1]];
      what = "article " + std::to_string(n) + ", " +
             pages_text(link.first_page, link.last_page);
    }
    errors.push_back(file_error(std::string("content/text/") + prefix +
                                    "*.txt",
                                "missing: no file for " + what));
  }

  // Each file, its page count checked against its link.
  std::vector<SourceFile> files;
  files.reserve(by_number.size());
  std::map<int, const SourceFile*> articles;
  for (const auto& [n, source] : by_number) {
    int first = 0;
    int last = 1;
    if (n > 0) {
      first = contents_link_table[entries[n - 1]].first_page;
      last = contents_link_table[entries[n - 1]].last_page;
    }
    files.push_back(parse_source(source->path, source->text, n == 0, first,
                                 errors));
    const SourceFile& file = files.back();
    const int expected = last - first + 1;
    if (static_cast<int>(file.pages.size()) != expected) {
      errors.push_back(file_error(
          file.name, std::to_string(file.pages.size()) +
                         (file.pages.size() == 1 ? " page" : " pages") +
                         ", but the contents give it " +
                         pages_text(first, last)));
    }
  }
  for (size_t i = 0; i < files.size(); ++i) {
    const int n = std::next(by_number.begin(), static_cast<long>(i))->first;
    if (n > 0) articles[n] = &files[i];
  }
  if (by_number.count(0) != 0 && files.front().pages.size() == 2) {
    check_contents(files.front(), articles, errors);
  }
  if (errors.size() != errors_before) return false;

  issue.text_block.clear();
  int page = 0;
  for (const SourceFile& file : files) {
    for (const TextPage& text_page : file.pages) {
      issue.page_table[page++] = static_cast<uint16_t>(issue.text_block.size());
      const std::vector<uint8_t> bytes = page_bytes(text_page);
      issue.text_block.insert(issue.text_block.end(), bytes.begin(),
                              bytes.end());
      if (issue.text_block.size() > max_block_bytes) break;
    }
  }
  if (issue.text_block.size() > max_block_bytes) {
    errors.push_back(file_error(
        "content/text",
        "the text block grows to " + std::to_string(issue.text_block.size()) +
            " bytes by page " + std::to_string(page - 1) +
            "; the whole issue must fit in " +
            std::to_string(max_block_bytes) + " bytes"));
    return false;
  }
  issue.page_table[issue_page_count] =
      static_cast<uint16_t>(issue.text_block.size());
  return true;
}

std::vector<uint8_t> page_of_block(const std::vector<uint8_t>& block, int p) {
  size_t start = 0;
  for (int i = 0; i < p; ++i) {
    while (start < block.size() && block[start] != page_end) ++start;
    if (start == block.size()) return {};
    ++start;
  }
  size_t end = start;
  while (end < block.size() && block[end] != page_end) ++end;
  if (end == block.size()) return {};
  return {block.begin() + static_cast<long>(start),
          block.begin() + static_cast<long>(end) + 1};
}

std::string print_page(const std::vector<uint8_t>& page) {
  std::string out;
  std::vector<uint8_t> line;
  const auto flush = [&] {
    if (line.size() == max_visible_columns + 1 && line.back() == ' ') {
      line.pop_back();
    }
    out += utf8_from_mazovia(line);
    out += '\n';
    line.clear();
  };
  for (uint8_t b : page) {
    if (b == page_end) break;
    if (b == line_end) {
      flush();
    } else {
      line.push_back(b);
    }
  }
  flush();
  return out;
}

}  // namespace tools
