/*
 * Turns the program's page variable into one notice per change, once its pages are on show, and
 * words a page's label from the page store.
 */
#include "platform/host/page_watch.h"

namespace host {

bool shows_pages(const machine::Machine& machine) {
  // The mode's top bit is masked off, so 0x93 counts as 0x13 too.
  return (machine.video_mode() & 0x7F) == pages_video_mode;
}

std::optional<uint16_t> PageWatch::look(const MagazinePages& pages,
                                        const machine::Machine& machine) {
  if (pages.current_page == nullptr || !shows_pages(machine))
    return std::nullopt;
  const uint16_t page = *pages.current_page;
  // shown_ starts empty and so differs from page 0 as well, which gets the first page reported.
  if (shown_ == page) return std::nullopt;
  shown_ = page;
  return page;
}

std::string page_label(const tools::PageStore& store, int page) {
  const std::optional<tools::PagePlace> place = tools::page_place(store, page);
  if (!place) return "Page " + std::to_string(page);
  const std::string of =
      std::to_string(place->number) + "/" + std::to_string(place->count);
  if (place->contents) return "Contents " + of;
  std::string label = place->title;
  if (!place->author.empty()) label += " (" + place->author + ")";
  return label + ", " + of;
}

}  // namespace host
