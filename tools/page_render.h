// A page as the program shows it: the background, the page's glyphs from
// the font sheet in the text window, and perhaps the cursor; shared by
// dm_render_page and the page previews.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/iff_pbm.h"

namespace tools {

struct CursorAt {
  int x = 0;
  int y = 0;
};

// Draws `page` (its bytes up to the page end) over `screen` (the
// background, 320 x 200) with `font` (the font sheet). The cursor is
// clipped to the screen wherever it is, off it or partly.
void render_page(const std::vector<uint8_t>& page, const Picture& font,
                 Picture& screen, std::optional<CursorAt> cursor = {});

// What a page is drawn from: the text block and the two pictures.
struct PageSources {
  std::vector<uint8_t> block;
  Picture font;
  Picture background;
};

// Reads them from their files (the text block, font_sheet.iff and
// background.iff); false with "PATH: why" on stderr.
bool read_page_sources(const char* block_path, const char* font_path,
                       const char* background_path, PageSources& sources);

// The pages of a text block that hold text: those before the one empty
// page that fills the issue to 105, or all 105.
int written_pages(const std::vector<uint8_t>& block);

}  // namespace tools
