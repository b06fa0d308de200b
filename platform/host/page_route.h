// Opening the magazine at a page by the reader's own means: the left button
// on the contents line of the page's article, then on the next-page arrow
// until the page is on show, each click once the page before it has been
// revealed. Pure, apart from the mouse it moves.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/page_words.h"

namespace host {

// The last page number of the page table.
inline constexpr int last_page_number = content::page_count - 1;

// One click: the left button held at (x, y) until `page` is on show.
struct RouteStep {
  uint16_t x = 0;
  uint16_t y = 0;
  uint16_t page = 0;
  bool operator==(const RouteStep&) const = default;
};

// The clicks from contents page 0, as start-up shows it, to `page`: none
// for page 0; nothing when no contents line leads to it (a page beyond the
// issue, or outside 0 to 104).
std::optional<std::vector<RouteStep>> route_to_page(
    const tools::PageStore& store, int page);

// Frames a click waits after the page before it changed: the reveal's 17
// bands and the main loop's next pass.
inline constexpr uint64_t reveal_frames = 18;
// A click that changes nothing for this long ends the route.
inline constexpr uint64_t click_give_up_frames = 200;

// Follows a route at each retrace start: where the mouse goes and whether
// the left button is held.
class PageRoute {
 public:
  PageRoute() = default;
  explicit PageRoute(std::vector<RouteStep> steps) : steps_(std::move(steps)) {}

  struct Mouse {
    bool move = false;  // to (x, y)
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t buttons = 0;  // held by the route
  };
  // At retrace `frame`, with the program's page variable and whether the
  // program shows its pages yet (mode 13h: its mouse is set up).
  Mouse at_frame(uint64_t frame, uint16_t current_page, bool pages_shown);

  // The route's last page has been revealed (or the route gave up): the
  // reader may see the screen from here on. At once for an empty route.
  bool done() const { return done_; }
  // The route gave up on a click that changed nothing.
  bool gave_up() const { return gave_up_; }

 private:
  std::vector<RouteStep> steps_;
  size_t next_ = 0;
  bool pressed_ = false;
  uint64_t pressed_at_ = 0;
  uint64_t resume_at_ = 0;
  bool started_ = false;
  bool done_ = steps_.empty();
  bool gave_up_ = false;
};

}  // namespace host
