/*
 * Overwrites the globals of the three parts with value-initialised ones, so that a later run in
 * the process inherits nothing. It belongs before the program starts, since a running program
 * would lose its state.
 */
#include "tests/support/program_state.h"

#include <algorithm>
#include <iterator>

#include "display/compositor.h"
#include "display/display.h"
#include "display/navigation.h"
#include "display/page_renderer.h"
#include "frame/system_checks.h"
#include "player/gus_tables.h"
#include "player/module_data.h"
#include "player/player_state.h"

namespace test_support {

void reset_program_state() {
  frame::check_state = {};
  display::page_variables = {};
  display::screen_buffers = {};
  display::sprite_blit = {};
  display::pen_position = {};
  player::player_state = {};
  player::module = {};
  std::fill(std::begin(player::frequency_table), std::end(player::frequency_table), uint16_t{0});
}

}  // namespace test_support
