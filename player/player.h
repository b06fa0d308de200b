// The player's operations as the program frame and the timer interrupt call
// them.
#pragma once

#include <cstdint>

#include "player/module_data.h"

namespace player {

// Card layer (gus.h holds the primitives and tables).
void gus_init();

// Loader.
struct LoadResult {
  ModuleError error = ModuleError::ok;
  bool failed = false;
};
LoadResult load_module(const char* name);
void free_module();

// Scheduler.
void set_player_defaults();
void start_player();
void stop_player();
void set_tick_rate(uint16_t rate);
void timer_tick();

// Replay hooks that timer_tick calls.
void run_tick();
void fade_restarting_voices();
void update_voices();

}  // namespace player
