// A song and its instruments as the bytes of a 31-sample, 4-channel "M.K."
// module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/music/song_source.h"

namespace music {

// Finetune-0 periods of C-1 .. B-3.
extern const uint16_t note_periods[note_count];

// The module's bytes; on failure (an unknown instrument, a sample too long)
// an empty result and `error` says why.
std::vector<uint8_t> write_module(const Song& song, std::string& error);

// Source text to module bytes in one step.
std::vector<uint8_t> build_module(const std::string& source,
                                  std::string& error);

}  // namespace music
