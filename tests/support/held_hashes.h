// Golden hashes held a part at a time (a second of a run, a band of a
// screen), so that a run that moves a golden value says where it first
// parts from the held one. Header only: the tests' own messages around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace test_support {

// A 64-bit hash folded to the 32 bits a part's held value keeps.
constexpr uint32_t folded_hash(uint64_t hash) { return static_cast<uint32_t>(hash ^ hash >> 32); }

// The first part where `got` and `held` differ (or where the shorter ends).
inline size_t first_parting(const std::vector<uint32_t>& got, const std::vector<uint32_t>& held) {
  size_t part = 0;
  while (part < got.size() && part < held.size() && got[part] == held[part]) ++part;
  return part;
}

// The values as a C++ initialiser to hold instead: "{0x..., 0x...}".
inline std::string held_list(const std::vector<uint32_t>& values) {
  std::string text = "{";
  char value[16];
  for (size_t i = 0; i < values.size(); ++i) {
    std::snprintf(value, sizeof value, "%s0x%08x", i == 0 ? "" : ", ", values[i]);
    text += value;
  }
  return text + "}";
}

}  // namespace test_support
