// The magazine's constant data: the page text, the page table, the contents
// links and the pictures. Generated at build time from the sources in this
// folder; nothing of it is read from disk at run time.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"

namespace content {

struct ContentsLink {
  uint16_t first_page = 0;  // 0: the line opens nothing
  uint16_t last_page = 1;
};

inline constexpr uint16_t page_count = 105;
inline constexpr uint16_t contents_link_count = 35;

// Entry p: offset of page p in the text block; entry 105: the block's size.
extern const uint16_t page_table[page_count + 1];
extern const ContentsLink contents_links[contents_link_count];

// The console texts the issue brings, in the form DOS function 09h prints
// (every byte up to the first '$'; line ends LF then CR): the start-up
// checks' banner, the greeting once they pass, the farewell at the end.
extern const char banner_message[];
extern const char greeting_message[];
extern const char farewell_message[];

// The page text (Mazovia code page, 0x0A line end, 0x0D page end).
platform::FarPtr text_block();
uint16_t text_block_size();

// The pictures, each from its "FORM" on, and the 10 x 10 cursor sprite; all
// three lie one after another in one constant block.
platform::FarPtr cursor_sprite();
platform::FarPtr font_sheet();
platform::FarPtr background_picture();
// Sizes of the two pictures in bytes, from "FORM" to the end of the file:
// the decoder reads nothing beyond them.
uint16_t font_sheet_size();
uint16_t background_picture_size();

}  // namespace content
