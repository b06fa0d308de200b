// Damaged modules made at test time from a real ProTracker module: the
// file's layout as the header gives it, and the damaged copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/module_format.h"

namespace robustness_test {

using Bytes = std::vector<uint8_t>;

// Where the sections of a 31-sample module lie, from its header.
struct ModuleLayout {
  size_t pattern_count = 0;
  size_t pattern_bytes = player::pattern_size(4);
  size_t patterns_start = player::header_size;
  std::vector<size_t> sample_starts;   // one per sample with data
  std::vector<size_t> sample_lengths;  // bytes, likewise
};
ModuleLayout layout_of(const Bytes& module);

// What the loader must make of a damaged file; `any` where the damage
// decides.
enum class Load { any, loads, fails };

struct DamagedModule {
  std::string name;
  Bytes bytes;
  Load load = Load::any;
};

// The file cut at every section boundary: after the title, inside the
// sample records, at 950/951/952, 1080/1084, inside the patterns, at each
// pattern boundary, at each sample's start and in the middle of each sample.
std::vector<DamagedModule> cuts(const Bytes& module);

// `count` copies, each with `flips` bits flipped at random (seeded).
std::vector<DamagedModule> bit_flips(const Bytes& module, size_t count, size_t flips,
                                     uint32_t seed);

// Header and cell damage: sample lengths of 65,535 words, loops past the
// end, order entries of 255, a song length of 200, sample numbers 32-255,
// periods 857-4,095, finetune bytes above 15, and more sample data than the
// card's 1 MB holds. All load but the order entries of 255: 256 patterns
// need more memory than start-up leaves.
std::vector<DamagedModule> field_damage(const Bytes& module);

}  // namespace robustness_test
