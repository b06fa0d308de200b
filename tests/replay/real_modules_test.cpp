// Real modules from Debian's game data packages, loaded by the loader and
// played headless for a minute on the machine with its card: the recording
// is not silent and does not clip, and an isolated note of one of the
// module's samples plays at the pitch its period gives. Skipped when the
// packages are not installed.
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/far_ptr.h"
#include "platform/installed_machine.h"
#include "platform/machine/machine.h"
#include "platform/machine/sound_card.h"
#include "player/module_data.h"
#include "player/module_format.h"
#include "player/player.h"
#include "player/player_state.h"
#include "tests/support/debian_modules.h"
#include "tests/support/tune_folder.h"

namespace replay_test {
namespace {

namespace fs = std::filesystem;

// Renders `seconds` of machine time and returns the interleaved frames.
std::vector<int16_t> record(machine::Machine& pc, uint32_t seconds) {
  const uint32_t frames_per_second =
      static_cast<uint32_t>(machine::ticks_per_second / pc.frame_ticks());
  std::vector<int16_t> audio(size_t{frames_per_second} * seconds * 2);
  const uint32_t chunk = 1024;
  for (size_t done = 0; done < audio.size() / 2; done += chunk) {
    const uint32_t frames = static_cast<uint32_t>(std::min<size_t>(chunk, audio.size() / 2 - done));
    pc.render_audio(audio.data() + done * 2, frames);
  }
  return audio;
}

// The program's own block as the start-up leaves it, so that DOS has room
// for the pattern memory.
void shrink_own_block() { platform::dos::resize_memory(platform::dos::own_block(), 0x2000); }

void start_song() {
  shrink_own_block();
  player::gus_init();
  player::set_player_defaults();
  const player::LoadResult result = player::load_module("tormiel.mo4");
  ASSERT_FALSE(result.failed) << "load_module: " << static_cast<int>(result.error);
  player::start_player();
}

TEST(RealModules, PlayAMinuteNeitherSilentNorClipped) {
  const std::vector<fs::path> modules = test_support::debian_modules();
  if (modules.empty()) {
    GTEST_SKIP() << test_support::debian_modules_missing;
  }
  for (const fs::path& path : modules) {
    SCOPED_TRACE(path.filename().string());
    test_support::TuneFolder folder("replay");
    folder.copy_tune(path);
    machine::Machine pc;
    machine::Installer installer(pc);
    start_song();
    if (HasFatalFailure()) {
      continue;  // not a module the loader takes (reported above)
    }
    const std::vector<int16_t> audio = record(pc, 60);
    player::stop_player();
    player::free_module();

    double energy = 0;
    size_t extremes = 0;
    for (int16_t s : audio) {
      energy += static_cast<double>(s) * s;
      extremes += (s == INT16_MAX || s == INT16_MIN) ? 1 : 0;
    }
    const double rms = std::sqrt(energy / static_cast<double>(audio.size()));
    EXPECT_GT(rms, 100.0) << "silent";
    EXPECT_EQ(extremes, 0u) << "clipped";
    // Sound in every ten seconds, not just a burst at the start.
    for (size_t part = 0; part < 6; ++part) {
      const size_t size = audio.size() / 6;
      const auto begin = audio.begin() + static_cast<long>(part * size);
      const auto loudest =
          std::max_element(begin, begin + static_cast<long>(size),
                           [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); });
      EXPECT_GT(std::abs(*loudest), 200) << "silent from second " << part * 10;
    }
  }
}

// The module's longest sample, played alone as one note of period `period`:
// the output is compared with the sample's own bytes resampled at candidate
// steps, and the step that matches best is the pitch heard.
TEST(RealModules, IsolatedNotePlaysAtThePitchOfItsPeriod) {
  const std::vector<fs::path> modules = test_support::debian_modules();
  if (modules.empty()) {
    GTEST_SKIP() << test_support::debian_modules_missing;
  }
  // The first module with a sample that plays at least 6,000 bytes before
  // it ends or loops, and has a volume.
  machine::Machine pc;
  machine::Installer installer(pc);
  shrink_own_block();
  std::unique_ptr<test_support::TuneFolder> folder;
  uint16_t chosen = player::sample_count_max;
  auto straight_run = [](const player::SampleInfo& s) -> uint32_t {
    if (s.volume == 0) {
      return 0;
    }
    return s.loop_length > 2 ? uint32_t{s.loop_start} + s.loop_length : s.length;
  };
  for (const fs::path& path : modules) {
    folder.reset();
    folder = std::make_unique<test_support::TuneFolder>("replay");
    folder->copy_tune(path);
    player::gus_init();
    player::set_player_defaults();
    if (player::load_module("tormiel.mo4").failed) {
      continue;
    }
    for (uint16_t i = 0; i < player::sample_count_max; ++i) {
      if (straight_run(player::module.sample_table[i]) >= 6000 &&
          (chosen == player::sample_count_max ||
           straight_run(player::module.sample_table[i]) >
               straight_run(player::module.sample_table[chosen]))) {
        chosen = i;
      }
    }
    if (chosen != player::sample_count_max) {
      std::printf("measuring sample %u of %s\n", unsigned{chosen} + 1, path.filename().c_str());
      break;
    }
    player::free_module();
  }
  if (chosen == player::sample_count_max) {
    GTEST_SKIP() << "no installed module has a sample long enough to measure";
  }
  const uint16_t longest = chosen;
  const player::SampleInfo info = player::module.sample_table[longest];

  // One pattern: the note on channel 0 of row 0, nothing else.
  const uint16_t period = 214;  // C-3
  const uint32_t pattern_bytes = uint32_t{player::player_state.channel_count} * 256;
  for (uint32_t i = 0; i < pattern_bytes; ++i) {
    platform::far_write8(platform::far_at(player::module.pattern_memory, i), 0);
  }
  const uint8_t number = static_cast<uint8_t>(longest + 1);
  const uint8_t cell[4] = {static_cast<uint8_t>((number & 0xF0) | (period >> 8)),
                           static_cast<uint8_t>(period & 0xFF),
                           static_cast<uint8_t>((number & 0x0F) << 4), 0};
  for (uint32_t i = 0; i < 4; ++i) {
    platform::far_write8(platform::far_at(player::module.pattern_memory, i), cell[i]);
  }
  player::module.order_table[0] = 0;
  player::module.song_length = 1;
  player::module.sample_table[longest].finetune = 0;
  player::start_player();
  const std::vector<int16_t> audio = record(pc, 1);
  player::stop_player();

  // The sample's bytes as the file holds them (the card got them unchanged),
  // right behind the patterns, in sample order.
  std::vector<uint8_t> file;
  {
    std::FILE* f = std::fopen("tormiel.mo4", "rb");
    ASSERT_NE(f, nullptr);
    int c;
    while ((c = std::fgetc(f)) != EOF) {
      file.push_back(static_cast<uint8_t>(c));
    }
    std::fclose(f);
  }
  size_t data = player::header_size + size_t{player::module.pattern_bytes};
  for (uint16_t i = 0; i < longest; ++i) {
    const uint8_t* record = player::module.header_buffer + 20 + 30 * i;
    data += 2 * size_t{static_cast<uint16_t>(record[22] << 8 | record[23])};
  }
  ASSERT_LE(data + info.length, file.size());
  std::vector<double> sample(info.length);
  for (size_t k = 0; k < info.length; ++k) {
    sample[k] = static_cast<int8_t>(file[data + k]);
  }

  // Mono output from 100 ms on (the note starts on the 5th interrupt after
  // the first tick, at 26 ms, behind a short ramp).
  const double frame_rate = double(machine::ticks_per_second) / pc.frame_ticks();
  const size_t skip = static_cast<size_t>(frame_rate * 0.1);
  const size_t window = 6000;
  std::vector<double> mono(window);
  for (size_t n = 0; n < window; ++n) {
    mono[n] = static_cast<double>(audio[2 * (skip + n)]) + audio[2 * (skip + n) + 1];
  }
  const double expected_step = 3'579'364.0 / period / frame_rate;  // sample bytes per frame
  ASSERT_LT((skip + window) * expected_step * 1.1, straight_run(info));

  double best_score = -2;
  double best_step = 0;
  for (int permille = -60; permille <= 60; ++permille) {
    const double step = expected_step * (1 + permille / 1000.0);
    // Where the window starts in the sample: near skip x step, searched.
    const double centre = skip * step;
    for (double start = centre - 400; start <= centre + 400; start += 3) {
      if (start < 0) {
        continue;
      }
      double xy = 0, xx = 0, yy = 0;
      for (size_t n = 0; n < window; n += 3) {
        const double pos = start + n * step;
        const size_t i = static_cast<size_t>(pos);
        if (i + 1 >= sample.size()) {
          break;
        }
        const double y = sample[i] + (sample[i + 1] - sample[i]) * (pos - i);
        xy += mono[n] * y;
        xx += mono[n] * mono[n];
        yy += y * y;
      }
      const double score = xy / std::sqrt(xx * yy + 1e-9);
      if (score > best_score) {
        best_score = score;
        best_step = step;
      }
    }
  }
  EXPECT_GT(best_score, 0.9) << "the output does not follow the sample";
  EXPECT_NEAR(best_step / expected_step, 1.0, 0.01)
      << "heard " << best_step * frame_rate << " bytes a second for " << expected_step * frame_rate;
}

}  // namespace
}  // namespace replay_test
