// Whether the magazine's player can play a module file: the checks behind
// `dm_module_check`, the kit's build and the hosts' look at tormiel.mo4,
// made against what the module loader does with a file.
//
// A file of another kind (an XM, S3M or IT module, a picture, an empty
// file...) is named as such, by its content whatever its name. A module is
// refused when its song, its patterns or its samples would not reach the
// card as written: too short for its own header, patterns and samples; a
// signature of a kind the player does not know (it would read the file as
// an old 15-sample module); a song length outside 1 to 128; more pattern data
// than the 128 KB the magazine leaves for them on a PC with 512 KB free (128
// patterns of 4 channels, 64 of 8); an order entry of 255 (the pattern count
// wraps to 0); a sample over 65,534 bytes (the loader's buffer); a loop
// starting past its sample's end; a finetune above 15 or a volume above 64;
// samples needing more than the card's 1 MB.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

inline constexpr uint32_t max_pattern_bytes = 128 * 1024;
inline constexpr uint32_t card_memory_bytes = 1024 * 1024;

struct ModuleSummary {
  int channels = 0;
  int samples = 0;  // 15 or 31
  int patterns = 0;
  int song_length = 0;
  uint32_t card_bytes = 0;  // card memory the samples take
};

// What the magazine plays, in words for messages.
inline constexpr const char* playable_modules =
    "the magazine plays ProTracker modules (4, 6 or 8 channels)";

// A file that is recognisably not a ProTracker module.
struct ForeignFormat {
  std::string name;    // "an S3M module (Scream Tracker 3)", "a PNG picture"
  std::string advice;  // what to do instead; empty when there is nothing to
                       // say beyond `playable_modules`
  bool is_module = false;  // a module of another tracker's format
};

// The kind of file `file` is when its content says it is no ProTracker
// module; nullopt when it may be one (the checks below then decide).
std::optional<ForeignFormat> foreign_format(const std::vector<uint8_t>& file);

// True when the player can play `file`; otherwise false with what is wrong
// in `error`, in words that follow "FILE: " (with the byte or the sample).
bool check_module(const std::vector<uint8_t>& file, ModuleSummary& summary,
                  std::string& error);

}  // namespace tools
