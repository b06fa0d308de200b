/*
 * Turns the source files into an Issue in three passes: number_sources sorts them by file number,
 * read_articles parses them and ties articles to contents lines, and fill_text_block joins the
 * pages and writes the page table. Each pass adds to one list of errors, and build_issue stops
 * after a pass that added some, since the next one counts on what the pass before it checked.
 * page_of_block and print_page go the other way, from a finished block to one page and its text.
 */
#include "tools/issue.h"

#include <map>
#include <optional>

#include "tools/mazovia.h"

namespace tools {
namespace {

constexpr int lines_per_contents_page = contents_lines;
// Article files: 01 to this.
constexpr int max_articles = 2 * contents_lines;

// Only '/' parts folders; a path without one is returned whole.
std::string base_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// NN of an "NN-slug.txt" name, or nullopt.
std::optional<int> file_number(const std::string& name) {
  // The shortest name that passes has 8 characters, such as 01-a.txt; this also makes the indexes
  // 0 to 2 below valid.
  if (name.size() < 8 || name.compare(name.size() - 4, 4, ".txt") != 0) {
    return std::nullopt;
  }
  // The cast is needed because isdigit is undefined for a negative char, which a byte of a UTF-8
  // name can be.
  if (!isdigit(static_cast<unsigned char>(name[0])) ||
      !isdigit(static_cast<unsigned char>(name[1])) || name[2] != '-') {
    return std::nullopt;
  }
  return (name[0] - '0') * 10 + (name[1] - '0');
}

// Both ends count: 5 and 7 give "pages 5-7 (3 pages)".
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

// Takes line and page counted from 0 and reports the line from 1. The page within the file is
// page_number + 1, which holds for the contents file only, as its pages start at 0.
Diagnostic line_error(const std::string& file, const TextPage& page,
                      int page_number, int line, std::string message) {
  Diagnostic d;
  d.file = file;
  // A line past the end of the page has no place of its own in the file, so the page's is used.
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
  // A full line carries a closing space behind its visible columns; the cut keeps it out of
  // messages.
  if (bytes.size() > max_visible_columns) bytes.resize(max_visible_columns);
  return utf8_from_mazovia(bytes);
}

bool looks_like_article_line(const std::vector<uint8_t>& bytes) {
  // Adding 2 to i, not taking 2 from the size, keeps lines shorter than three bytes from wrapping
  // around the unsigned size.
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
  const std::string where =
      "the contents link opens " + pages_text(first, last);
  if (line >= static_cast<int>(page.lines.size())) {
    errors.push_back(
        line_error(path, page, page_number, line,
                   "missing: this line is an article line (" + where + ")"));
    return;
  }
  const std::vector<uint8_t>& bytes = page.lines[line].bytes;
  const auto fail = [&](const std::string& why) {
    errors.push_back(line_error(path, page, page_number, line,
                                "\"" + line_utf8(page.lines[line]) +
                                    "\": " + why + " (" + where + ")"));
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
  // Converted from UTF-8 so that one byte is one column: the lengths below then count columns, and
  // the bytes compare directly with the line's.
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
  // head is the title with the space after it, tail the author with the space before it. A title
  // of 20 and an author of 12 give 21 and 13, which leaves 44 - 34 = 10 dots, in columns 21 to 30.
  const size_t head = title->size() + 1;
  const size_t tail = author->size() + 1;
  const size_t visible = max_visible_columns;
  // Must come before the comparison: it keeps the indexes computed there inside the line.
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

// Contents line `line` of page `p` is an article line.
struct ArticleLine {
  // Both count from 0; the page is 0 or 1.
  int page;
  int line;
};

// Page by page and line by line, since the position in the result is the article's number less
// one.
std::vector<ArticleLine> article_lines(const SourceFile& contents) {
  std::vector<ArticleLine> lines;
  for (int p = 0; p < 2 && p < static_cast<int>(contents.pages.size()); ++p) {
    const TextPage& page = contents.pages[static_cast<size_t>(p)];
    for (int l = 0; l < static_cast<int>(page.lines.size()); ++l) {
      if (looks_like_article_line(page.lines[static_cast<size_t>(l)].bytes)) {
        lines.push_back({p, l});
      }
    }
  }
  return lines;
}

// Always two digits: 7 gives "07-".
std::string file_prefix(int n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) +
         static_cast<char>('0' + n % 10) + "-";
}

// The sources by their number, 00 the contents: each named NN-slug.txt,
// none twice, none missing up to the highest.
struct NumberedSources {
  // Points into the caller's sources, which must stay unchanged while this is in use.
  std::map<int, const SourceText*> by_number;
  // Only for messages; stays "text" if no path names a folder, else the last path with one
  // decides.
  std::string folder = "text";
  int last_number = 0;
};

void number_sources(const std::vector<SourceText>& sources,
                    NumberedSources& numbered,
                    std::vector<Diagnostic>& errors) {
  std::map<int, const SourceText*>& by_number = numbered.by_number;
  std::string& folder = numbered.folder;
  for (const SourceText& source : sources) {
    const std::string name = base_name(source.path);
    if (name.size() < source.path.size()) {
      // The extra 1 drops the slash: text/01-a.txt has 13 characters, its name 8, so the first 4
      // are kept.
      folder = source.path.substr(0, source.path.size() - name.size() - 1);
    }
    const auto number = file_number(name);
    // The highest number is 34, one article for each of the 17 lines on two contents pages.
    if (!number || *number > max_articles) {
      errors.push_back(
          file_error(source.path,
                     "not a text source name: NN-slug.txt with NN from 00 "
                     "(contents) to " +
                         std::to_string(max_articles)));
      continue;
    }
    // emplace leaves an existing entry alone, so the first file keeps the number and can be named
    // in the message.
    const auto [it, inserted] = by_number.emplace(*number, &source);
    if (!inserted) {
      errors.push_back(file_error(
          source.path, "a second file for number " + name.substr(0, 2) +
                           " (the first is " + it->second->path + ")"));
    }
  }
  numbered.last_number = by_number.empty() ? 0 : by_number.rbegin()->first;
  const int last_number = numbered.last_number;
  // The test for n <= 1 demands the contents and a first article even when there are no sources.
  // From n = 2 on the loop runs only if a higher number exists, so rbegin below has an entry to
  // point to.
  for (int n = 0; n <= last_number || n <= 1; ++n) {
    if (by_number.count(n) != 0) continue;
    std::string what = n == 0   ? "the two contents pages (pages 0-1)"
                       : n == 1 ? "the first article"
                                : "article " + std::to_string(n) +
                                      " (the articles are numbered from 01 "
                                      "without gaps, up to " +
                                      by_number.rbegin()->second->path + ")";
    errors.push_back(file_error(folder + "/" + file_prefix(n) + "*.txt",
                                "missing: no file for " + what));
  }
}

// The contents first, then each article behind the one before it, each
// tied to its line of the contents.
void read_articles(const NumberedSources& numbered, Issue& issue,
                   std::vector<SourceFile>& files,
                   std::vector<Diagnostic>& errors, Language language) {
  // A copy, because operator[] does not work on a const map. number_sources found no gaps, so the
  // lookups below never insert a null entry.
  std::map<int, const SourceText*> by_number = numbered.by_number;
  files.reserve(by_number.size());
  files.push_back(parse_source(by_number[0]->path, by_number[0]->text, true, 0,
                               errors, language));
  if (files.front().pages.size() != 2 && !files.front().unreadable) {
    errors.push_back(file_error(
        files.front().name,
        std::to_string(files.front().pages.size()) +
            (files.front().pages.size() == 1 ? " page" : " pages") +
            "; the contents are two pages (pages 0-1), parted by @page"));
  }
  // Lines that open nothing keep this link to the contents pages, 0-1.
  issue.contents_links.fill({0, 1});
  const std::vector<ArticleLine> lines = article_lines(files.front());
  int next_page = 2;
  const int articles = numbered.last_number;
  for (int n = 1; n <= articles; ++n) {
    const SourceText& source = *by_number[n];
    files.push_back(parse_source(source.path, source.text, false, next_page,
                                 errors, language));
    // The remaining files are still parsed, for their own messages. next_page does not move past
    // an unreadable article, and without a readable contents there are no lines to match.
    if (files.back().unreadable || files.front().unreadable) continue;
    const int first = next_page;
    // The last page is included: three pages from page 2 on end at 4, and the next article starts
    // at 5.
    const int last = first + static_cast<int>(files.back().pages.size()) - 1;
    next_page = last + 1;
    // The test on first keeps this to one message: once an article has run past page 104, the next
    // one starts at 106 or later. A start at exactly 105 means the article before it just fitted.
    if (last >= issue_page_count && first <= issue_page_count) {
      errors.push_back(file_error(
          files.back().name, pages_text(first, last) + ": past page " +
                                 std::to_string(issue_page_count - 1) +
                                 "; an issue has at most " +
                                 std::to_string(issue_page_count) +
                                 " pages, the two contents pages included"));
    }
    if (n > static_cast<int>(lines.size())) {
      errors.push_back(file_error(
          files.back().name,
          "no line of the contents opens this article: the contents has " +
              std::to_string(lines.size()) +
              " article lines (lines with a "
              "leader of dots), the folder " +
              std::to_string(articles) + " articles"));
      continue;
    }
    const ArticleLine at = lines[static_cast<size_t>(n - 1)];
    const int entry = lines_per_contents_page * at.page + at.line + 1;
    if (last < issue_page_count) {
      issue.contents_links[static_cast<size_t>(entry)] = {
          static_cast<uint16_t>(first), static_cast<uint16_t>(last)};
    }
    const TextPage& page = files.front().pages[static_cast<size_t>(at.page)];
    check_article_line(files.front().name, page, at.page, at.line,
                       &files.back(), first, last, errors);
  }
  // Article lines left over once every file has its own. With 3 articles and 5 lines, k is 3 and
  // 4, and the files missed are 04 and 05.
  for (size_t k = static_cast<size_t>(articles);
       k < lines.size() && !files.front().unreadable; ++k) {
    const TextPage& page =
        files.front().pages[static_cast<size_t>(lines[k].page)];
    errors.push_back(line_error(
        files.front().name, page, lines[k].page, lines[k].line,
        "\"" + line_utf8(page.lines[static_cast<size_t>(lines[k].line)]) +
            "\": an article line (a leader of dots), but there is no file " +
            file_prefix(static_cast<int>(k) + 1) +
            "*.txt for it; a line that "
            "opens nothing has no leader"));
  }
}

// The pages one after another in the text block, with the page table; an
// error when the block outgrows its limit.
void fill_text_block(const std::vector<SourceFile>& files,
                     const std::string& folder, Issue& issue,
                     std::vector<Diagnostic>& errors) {
  issue.text_block.clear();
  int page = 0;
  for (const SourceFile& file : files) {
    for (const TextPage& text_page : file.pages) {
      // The offset is taken before the page is added. It fits 16 bits because the loops stop as
      // soon as the block passes 65,024 bytes, and the index fits because read_articles refuses
      // more than 105 pages.
      issue.page_table[static_cast<size_t>(page++)] =
          static_cast<uint16_t>(issue.text_block.size());
      const std::vector<uint8_t> bytes = page_bytes(text_page);
      issue.text_block.insert(issue.text_block.end(), bytes.begin(),
                              bytes.end());
      if (issue.text_block.size() > max_block_bytes) break;
    }
    if (issue.text_block.size() > max_block_bytes) break;
  }
  issue.page_count = page;
  issue.article_count = static_cast<int>(files.size()) - 1;
  if (page < issue_page_count) {
    // The pages the issue does not fill: one empty page, never reached.
    for (int p = page; p < issue_page_count; ++p) {
      // With 100 pages written, entries 100 to 104 all get the same offset, that of the single
      // page end added below.
      issue.page_table[static_cast<size_t>(p)] =
          static_cast<uint16_t>(issue.text_block.size());
    }
    // This byte can itself take a full block over the limit, so the size is checked only after it.
    issue.text_block.push_back(page_end);
  }
  if (issue.text_block.size() > max_block_bytes) {
    errors.push_back(
        file_error(folder, "the text block grows to " +
                               std::to_string(issue.text_block.size()) +
                               " bytes by page " + std::to_string(page - 1) +
                               "; the whole issue must fit in " +
                               std::to_string(max_block_bytes) + " bytes"));
    return;
  }
  // The closing entry gives the last page an end too: a written page p stops where entry p + 1
  // starts.
  issue.page_table[issue_page_count] =
      static_cast<uint16_t>(issue.text_block.size());
}

}  // namespace

// The list may already hold errors from the caller, so success is judged by its growth, not by its
// being empty. On false the issue may be partly filled.
bool build_issue(const std::vector<SourceText>& sources, Issue& issue,
                 std::vector<Diagnostic>& errors, Language language) {
  const size_t errors_before = errors.size();
  NumberedSources numbered;
  number_sources(sources, numbered, errors);
  if (errors.size() != errors_before) return false;
  std::vector<SourceFile> files;
  read_articles(numbered, issue, files, errors, language);
  if (errors.size() != errors_before) return false;
  fill_text_block(files, numbered.folder, issue, errors);
  return errors.size() == errors_before;
}

std::vector<uint8_t> page_of_block(const std::vector<uint8_t>& block, int p) {
  size_t start = 0;
  for (int i = 0; i < p; ++i) {
    while (start < block.size() && block[start] != page_end) ++start;
    // Fewer than p page ends: there is no such page.
    if (start == block.size()) return {};
    ++start;
  }
  size_t end = start;
  while (end < block.size() && block[end] != page_end) ++end;
  // A last stretch without a page end is no page, so it gives an empty result, as does a start at
  // the very end of the block.
  if (end == block.size()) return {};
  return {block.begin() + static_cast<long>(start),
          block.begin() + static_cast<long>(end) + 1};
}

std::string print_page(const std::vector<uint8_t>& page) {
  std::string out;
  std::vector<uint8_t> line;
  const auto flush = [&] {
    // Only a full line loses its space; a shorter line that ends in one keeps it.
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
  // The last line is ended by the page end, not by a line end, so it is still waiting here. A page
  // with nothing but its page end prints as one empty line.
  flush();
  return out;
}

}  // namespace tools
