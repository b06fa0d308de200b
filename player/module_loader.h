// The module loader: reads a ProTracker module once at start-up, keeps its
// order list, reads its patterns into one DOS block, uploads its samples
// into card memory and gives each voice in use its pan position.
#pragma once

#include <cstdint>

#include "player/module_data.h"

namespace player {

// One recognised signature at file offset 1080 and the kind it sets.
struct ModuleSignature {
  char text[4] = {};
  uint16_t channel_count = 4;
  uint16_t master_volume = 64;
};

// Tried in this order, byte for byte and case-sensitive. Anything else is a
// 15-sample, 4-channel module without a signature.
inline constexpr ModuleSignature module_signatures[5] = {
    {{'M', '.', 'K', '.'}, 4, 64}, {{'F', 'L', 'T', '4'}, 4, 64},
    {{'6', 'C', 'H', 'N'}, 6, 48}, {{'8', 'C', 'H', 'N'}, 8, 32},
    {{'O', 'C', 'T', 'A'}, 8, 32},
};

// File layout of the two kinds.
inline constexpr uint16_t signature_offset = 1080;
inline constexpr uint16_t order_offset_31 = 952;
inline constexpr uint16_t order_offset_15 = 472;
inline constexpr uint16_t header_size_15 = 600;  // patterns start here
inline constexpr uint16_t sample_record_offset = 20;
inline constexpr uint16_t sample_record_size = 30;
inline constexpr uint16_t sample_count_15 = 15;

// The largest sample the 65,536-byte sample buffer takes with room for the
// repeated last byte; longer ones are cut to it.
inline constexpr uint16_t sample_length_max = 65'534;
inline constexpr uint16_t sample_buffer_paragraphs = 0x1000;

// Declared with the other operations in player.h:
//   LoadResult load_module(const char* name);
//   void free_module();

}  // namespace player
