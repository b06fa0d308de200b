// The words of the magazine's pages, for readers beyond the picture: a page
// as Unicode text, line for line as the program sets it, the article a page
// belongs to, and the whole issue as one text. Pure; shared by the hosts (the
// text view, the clipboard, --page-text) and the build (tormiel.txt).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "content/content.h"

namespace tools {

// The page store as the program holds it (content.h): the text block, the
// page table's 106 entries and the 35 contents links.
struct PageStore {
  std::span<const uint8_t> text;
  std::span<const uint16_t> page_table;
  std::span<const content::ContentsLink> links;
};

// Page p's text as UTF-8 (the Mazovia bytes decoded), every line followed by
// LF, without the spaces that end a line; empty for a page outside the table
// or the block. An empty page (a lone page end) is "".
std::string page_words(const PageStore& store, int page);

// Where a page stands: the contents (pages 0 and 1), or the article of the
// contents line whose link covers it, with the title and author that line
// shows.
struct PagePlace {
  bool contents = false;
  int link = 0;  // the contents link's entry; 0 for the contents
  int first_page = 0;
  int last_page = 1;
  std::string title;   // UTF-8; "" for the contents
  std::string author;  // UTF-8; may be ""
  int number = 1;      // the page's n of m
  int count = 2;
};
// Nothing for a page that no link covers (beyond the issue, or outside 0 to
// 104).
std::optional<PagePlace> page_place(const PageStore& store, int page);

// The contents line of link entry e (1 to 34): page (e - 1) / 17, line
// (e - 1) % 17, as UTF-8 without its trailing spaces.
std::string contents_line(const PageStore& store, int entry);

// The whole issue as UTF-8 text: the contents, then every article under its
// title and author, each page under its number, for a reader who wants the
// issue as text (tormiel.txt).
std::string issue_words(const PageStore& store);

}  // namespace tools
