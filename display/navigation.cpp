/*
 * Turns one mouse poll into at most one page change. page_variables holds the page and the range
 * the arrows move in: a contents click narrows the range to an article, and the right button
 * restores the contents pages or, from there, shuts the program down. A change runs render_page
 * before show_page, which only reveals what text_buffer already holds.
 */
#include "display/navigation.h"

#include "content/content.h"
#include "display/display.h"
#include "frame/frame.h"

namespace display {

PageVariables page_variables;

namespace {

constexpr uint16_t cursor_start_x = 165;
constexpr uint16_t cursor_start_y = 120;
// The cursor's 10 pixels still fit at the far ends: 310 + 10 = 320 across and 190 + 10 = 200 down.
constexpr uint16_t mouse_x_max = 310;
constexpr uint16_t mouse_y_min = 56;
constexpr uint16_t mouse_y_max = 190;
constexpr uint16_t contents_row_origin = 51;
constexpr uint16_t contents_lines_per_page = 17;

bool held(const platform::mouse::State& mouse, MouseButton button) {
  return (mouse.buttons & static_cast<uint16_t>(button)) != 0;
}

bool on_contents_page() { return page_variables.current_page <= 1; }

void change_page() {
  render_page();
  show_page();
}

}  // namespace

void mouse_setup() {
  platform::mouse::reset();
  platform::mouse::set_position(cursor_start_x, cursor_start_y);
  platform::mouse::set_horizontal_range(0, mouse_x_max);
  platform::mouse::set_vertical_range(mouse_y_min, mouse_y_max);
}

void handle_input() {
  const platform::mouse::State mouse = platform::mouse::read();
  if (mouse.buttons == 0) {
    return;
  }
  on_right_button(mouse);
  // The right button wins over any other held with it.
  if (held(mouse, MouseButton::right)) {
    return;
  }
  on_prev_arrow(mouse);
  on_next_arrow(mouse);
  on_contents_click(mouse);
}

void on_right_button(const platform::mouse::State& mouse) {
  if (!held(mouse, MouseButton::right)) {
    return;
  }
  // shut_down does not return, so the reset below runs only from an article page.
  if (on_contents_page()) {
    frame::shut_down();
  }
  page_variables = PageVariables{};
  change_page();
}

void on_prev_arrow(const platform::mouse::State& mouse) {
  // Testing for equality is enough because the page stays within its range; on page 0 it also
  // stops the decrement from wrapping.
  if (!prev_arrow_field.contains(mouse.x, mouse.y) ||
      page_variables.current_page == page_variables.article_first_page) {
    return;
  }
  --page_variables.current_page;
  change_page();
}

void on_next_arrow(const platform::mouse::State& mouse) {
  if (!next_arrow_field.contains(mouse.x, mouse.y) ||
      page_variables.current_page == page_variables.article_last_page) {
    return;
  }
  ++page_variables.current_page;
  change_page();
}

void on_contents_click(const platform::mouse::State& mouse) {
  if (!on_contents_page() || !contents_area.contains(mouse.x, mouse.y)) {
    return;
  }
  // contents_area starts at y 57, so the difference stays positive. On page 1, y 67 gives row (67
  // - 51) / 8 = 2 and entry 2 + 17 = 19, the link to page 92.
  const uint16_t row =
      static_cast<uint16_t>((mouse.y - contents_row_origin) / 8);
  const uint16_t entry = static_cast<uint16_t>(
      row + contents_lines_per_page * page_variables.current_page);
  // Rows below the mouse range (y 191 to 195) would name an entry past the
  // table on the second contents page.
  if (entry >= content::contents_link_count) {
    return;
  }
  const content::ContentsLink& link = content::contents_links[entry];
  if (link.first_page == 0) {
    return;
  }
  page_variables.current_page = link.first_page;
  page_variables.article_first_page = link.first_page;
  page_variables.article_last_page = link.last_page;
  change_page();
}

}  // namespace display
