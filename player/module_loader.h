// The module loader: reads a ProTracker module once at start-up, keeps its
// order list, reads its patterns into one DOS block, uploads its samples
// into card memory and gives each voice in use its pan position.
#pragma once

#include <cstdint>

#include "player/module_data.h"
#include "player/module_format.h"

namespace player {

// The buffer samples pass through on their way to the card: 65,536 bytes,
// room for the longest sample (module_format.h) and its repeated last byte.
inline constexpr uint16_t sample_buffer_paragraphs = 0x1000;

// Declared with the other operations in player.h:
//   LoadResult load_module(const char* name);
//   void free_module();

}  // namespace player
