// What a host may know of the magazine it runs, beyond the screen: its page
// store and the program's page variable, read where the hosted build places
// them. A host notes each page as it begins to show.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/machine/machine.h"
#include "tools/page_words.h"

namespace host {

struct MagazinePages {
  tools::PageStore store;
  // The page on show (the program's `current_page`), read on the program's
  // thread.
  const uint16_t* current_page = nullptr;
};

// Mode 13h: the program shows its pages (its mouse is set up by then).
inline constexpr uint8_t pages_video_mode = 0x13;
bool shows_pages(const machine::Machine& machine);

// At each retrace start: the page that began to show since the last look,
// if one did (the first page once the program shows its pages, then every
// change of the page variable).
class PageWatch {
 public:
  std::optional<uint16_t> look(const MagazinePages& pages,
                               const machine::Machine& machine);

 private:
  std::optional<uint16_t> shown_;
};

// A page as a reader's announcement: "Contents 1/2", or the article's title
// (and author) with its n/m.
std::string page_label(const tools::PageStore& store, int page);

}  // namespace host
