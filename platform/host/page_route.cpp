#include "platform/host/page_route.h"

#include <algorithm>

#include "display/navigation.h"
#include "display/screen.h"
#include "display/screen_fields.h"

namespace host {
namespace {

constexpr int contents_lines_per_page = 17;
// The driver keeps the pointer above this row (the ranges of mouse_setup).
constexpr uint16_t lowest_pointer_row = 190;

RouteStep next_arrow(uint16_t page) {
  const display::ScreenField& f = display::next_arrow_field;
  return {f.centre_x(), f.centre_y(), page};
}

// Text line `line` of a contents page, in the middle of its glyph rows.
RouteStep contents_row(int line, uint16_t page) {
  const display::ScreenField& f = display::contents_area;
  const int y = display::text_window_y + line * display::glyph_height +
                display::glyph_height / 2;
  return {f.centre_x(),
          static_cast<uint16_t>(std::min<int>(y, lowest_pointer_row)), page};
}

}  // namespace

std::optional<std::vector<RouteStep>> route_to_page(
    const tools::PageStore& store, int page) {
  const std::optional<tools::PagePlace> place = tools::page_place(store, page);
  if (!place) return std::nullopt;
  std::vector<RouteStep> steps;
  if (place->contents) {
    if (page == 1) steps.push_back(next_arrow(1));
    return steps;
  }
  // Line L of contents page p opens entry 17 p + L + 1.
  const int line = (place->link - 1) % contents_lines_per_page;
  const int contents_page = (place->link - 1) / contents_lines_per_page;
  if (contents_page == 1) steps.push_back(next_arrow(1));
  steps.push_back(contents_row(line, static_cast<uint16_t>(place->first_page)));
  for (int p = place->first_page + 1; p <= page; ++p)
    steps.push_back(next_arrow(static_cast<uint16_t>(p)));
  return steps;
}

PageRoute::Mouse PageRoute::at_frame(uint64_t frame, uint16_t current_page,
                                     bool pages_shown) {
  Mouse mouse;
  if (done_ || !pages_shown) return mouse;
  if (!started_) {
    started_ = true;
    resume_at_ = frame;
  }
  if (next_ < steps_.size()) {
    const RouteStep& step = steps_[next_];
    if (pressed_ && current_page == step.page) {
      // The page changed: let go before its reveal ends, so that the next
      // poll does not act again.
      pressed_ = false;
      resume_at_ = frame + reveal_frames;
      ++next_;
    } else if (pressed_ && frame - pressed_at_ > click_give_up_frames) {
      pressed_ = false;
      done_ = true;
      gave_up_ = true;
      return mouse;
    } else if (!pressed_ && frame >= resume_at_) {
      pressed_ = true;
      pressed_at_ = frame;
      mouse.move = true;
      mouse.x = step.x;
      mouse.y = step.y;
    }
  } else if (frame >= resume_at_) {
    done_ = true;
  }
  mouse.buttons =
      pressed_ ? static_cast<uint16_t>(display::MouseButton::left) : 0;
  return mouse;
}

}  // namespace host
