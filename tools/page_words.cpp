/*
 * Turns stored page bytes into UTF-8 text and finds the article a page belongs to. Decoded page
 * text is the base for the rest: a contents line is cut out of a decoded contents page, and an
 * article's title and author are parsed from that line. The full issue text joins these, walking
 * the links in order and putting a heading before each article's pages. Nothing is cached, so each
 * call decodes its pages again.
 */
#include "tools/page_words.h"

#include <vector>

#include "content/mazovia.h"
#include "tools/utf8.h"

namespace tools {
namespace {

constexpr uint8_t line_end_byte = 0x0A;
constexpr uint8_t page_end_byte = 0x0D;
constexpr int contents_lines_per_page = 17;

std::string_view trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Every line in words must end with LF, as page_words guarantees, because the step past the line
// relies on finding one. The views point into the caller's string, which must outlive them.
std::vector<std::string_view> lines_of(std::string_view words) {
  std::vector<std::string_view> lines;
  while (!words.empty()) {
    const size_t end = words.find('\n');
    lines.push_back(words.substr(0, end));
    words.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::string page_words(const PageStore& store, int page) {
  // The table's last entry starts no page: 106 entries give pages 0 to 104.
  if (page < 0 || static_cast<size_t>(page) + 1 >= store.page_table.size())
    return "";
  std::string words;
  std::string line;
  const auto end_line = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    words += line;
    words += '\n';
    line.clear();
  };
  for (size_t at = store.page_table[page]; at < store.text.size(); ++at) {
    const uint8_t b = store.text[at];
    if (b == page_end_byte) break;
    if (b == line_end_byte) {
      end_line();
    } else {
      append_utf8(line, content::mazovia_unicode[b]);
    }
  }
  // A last line without its own line end still gets an LF; if nothing follows the last line end,
  // no extra blank line is added.
  if (!line.empty()) end_line();
  return words;
}

std::string contents_line(const PageStore& store, int entry) {
  if (entry < 1) return "";
  const std::string words =
      page_words(store, (entry - 1) / contents_lines_per_page);
  const std::vector<std::string_view> lines = lines_of(words);
  const size_t line =
      static_cast<size_t>((entry - 1) % contents_lines_per_page);
  return line < lines.size() ? std::string(lines[line]) : "";
}

std::optional<PagePlace> page_place(const PageStore& store, int page) {
  if (page < 0 || static_cast<size_t>(page) + 1 >= store.page_table.size())
    return std::nullopt;
  PagePlace place;
  if (page <= 1) {
    place.contents = true;
    place.number = page + 1;
    return place;
  }
  // Entry 0 is skipped, and where links overlap the lowest entry wins.
  for (size_t entry = 1; entry < store.links.size(); ++entry) {
    const content::ContentsLink& link = store.links[entry];
    if (link.first_page == 0 || page < link.first_page || page > link.last_page)
      continue;
    place.link = static_cast<int>(entry);
    place.first_page = link.first_page;
    place.last_page = link.last_page;
    place.number = page - link.first_page + 1;
    // Both ends count: for a link over pages 5 to 8, page 6 is number 2 of 4.
    place.count = link.last_page - link.first_page + 1;
    // "Title ........ Author": the leader of dots parts the two.
    const std::string line = contents_line(store, place.link);
    // Without a leader, find gives npos, so the whole line becomes the title and the author stays
    // empty.
    const size_t leader = line.find(" ..");
    place.title = trim(std::string_view(line).substr(0, leader));
    if (leader != std::string::npos) {
      const size_t author = line.find_first_not_of(". ", leader);
      if (author != std::string::npos)
        place.author = trim(std::string_view(line).substr(author));
    }
    return place;
  }
  return std::nullopt;
}

std::string issue_words(const PageStore& store) {
  std::string text;
  const auto add_page = [&](int page) {
    text += "[page " + std::to_string(page) + "]\n";
    text += page_words(store, page);
    text += '\n';
  };
  for (int page = 0; page <= 1; ++page) add_page(page);
  // Starts at 1 because the contents pages are already written; this also drops links whose
  // first_page is 0. A link that starts inside an article already written is skipped, so no page
  // appears twice.
  int last_done = 1;
  for (size_t entry = 1; entry < store.links.size(); ++entry) {
    const content::ContentsLink& link = store.links[entry];
    // Entry 17 serves two rows, and the articles follow one another.
    if (link.first_page <= last_done) continue;
    const std::optional<PagePlace> place = page_place(store, link.first_page);
    if (!place) continue;
    text += "\n" + std::string(44, '=') + "\n";
    text += place->title;
    if (!place->author.empty()) text += " \u2014 " + place->author;
    text += ", " +
            (link.first_page == link.last_page
                 ? "page " + std::to_string(link.first_page)
                 : "pages " + std::to_string(link.first_page) + "\u2013" +
                       std::to_string(link.last_page)) +
            "\n\n";
    for (int page = link.first_page; page <= link.last_page; ++page)
      add_page(page);
    last_done = link.last_page;
  }
  return text;
}

}  // namespace tools
