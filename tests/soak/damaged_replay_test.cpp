// Damaged copies of the magazine's own module, each loaded and played for
// minutes of machine time on a fresh machine: the long replay that the
// module fuzz target leaves out (it plays half a second an input). Flipped
// bits and damaged fields put effects, jumps, loops and tempos the tune never
// uses into rows that come round again and again; a replay that reads or
// writes outside its tables and buffers, or the card's memory, ends the
// binary under the sanitizers and the far-range checks, and the entry checks
// that the file is closed and the DOS memory given back after each.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tests/fuzz/fuzz_entries.h"
#include "tests/robustness/damaged_modules.h"

namespace {

namespace fs = std::filesystem;
using robustness_test::Bytes;

constexpr uint32_t long_play_ms = 5 * 60 * 1000;

TEST(Soak, DamagedModulesPlayForMinutes) {
  ASSERT_TRUE(fs::is_regular_file(DM_SOAK_MODULE)) << DM_SOAK_MODULE;
  std::ifstream in(DM_SOAK_MODULE, std::ios::binary);
  const Bytes tune{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(tune.size(), 1084u);

  std::vector<robustness_test::DamagedModule> cases = robustness_test::field_damage(tune);
  for (auto& flipped : robustness_test::bit_flips(tune, 8, 40, 20250415))
    cases.push_back(std::move(flipped));
  const auto started = std::chrono::steady_clock::now();
  for (const auto& damaged : cases) {
    // Named before it plays: a case that ends the binary is the last named.
    std::printf("playing %s\n", damaged.name.c_str());
    std::fflush(stdout);
    fuzz::run_module(damaged.bytes.data(), damaged.bytes.size(), long_play_ms);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("played %zu damaged modules for %u s of machine time each in %.1f s\n", cases.size(),
              long_play_ms / 1000, seconds);
}

}  // namespace
