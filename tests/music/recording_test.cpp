// A minute of the magazine's module through our player on the emulated PC
// with its card: music throughout, never silent for long, and never at the
// edge of the 16-bit output.
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/machine/machine.h"
#include "player/player.h"
#include "tests/support/test_machine.h"

namespace music_test {
namespace {

namespace fs = std::filesystem;

// The module under the magazine's file name in a folder of its own, the
// current directory (which the machine's DOS serves) while it lives.
class ModuleFolder {
 public:
  ModuleFolder()
      : previous_(fs::current_path()),
        folder_(fs::temp_directory_path() / ("music-" + std::to_string(::getpid()))) {
    fs::create_directories(folder_);
    fs::copy_file(DM_MUSIC_MODULE, folder_ / "tormiel.mo4", fs::copy_options::overwrite_existing);
    fs::current_path(folder_);
  }
  ~ModuleFolder() {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

 private:
  fs::path previous_;
  fs::path folder_;
};

class Recorder : public machine::AudioSink {
 public:
  void write(const int16_t* stereo, uint32_t frames, uint32_t frame_ticks) override {
    samples.insert(samples.end(), stereo, stereo + 2 * size_t{frames});
    ticks_per_frame = frame_ticks;
  }
  std::vector<int16_t> samples;
  uint32_t ticks_per_frame = 0;
};

TEST(Recording, AMinuteOfTheModuleIsMusicNeitherSilentNorClipped) {
  ModuleFolder folder;
  test_support::TestMachine pc;
  Recorder recorder;
  pc->set_audio_sink(&recorder);
  // As at start-up: the program's own block shrunk, so that the loader finds
  // memory for the patterns and the sample buffer.
  platform::dos::resize_memory(platform::dos::own_block(), 0x2000);
  player::gus_init();
  player::set_player_defaults();
  const player::LoadResult loaded = player::load_module("tormiel.mo4");
  ASSERT_FALSE(loaded.failed) << "load_module: " << static_cast<int>(loaded.error);
  player::start_player();
  pc.advance_ms(60'000);
  player::stop_player();
  player::free_module();

  ASSERT_GT(recorder.ticks_per_frame, 0u);
  const size_t frames_per_second = machine::ticks_per_second / recorder.ticks_per_frame;
  ASSERT_GE(recorder.samples.size(), 2 * 59 * frames_per_second);

  int peak = 0;
  double energy = 0;
  for (int16_t s : recorder.samples) {
    peak = std::max(peak, std::abs(int{s}));
    energy += static_cast<double>(s) * s;
  }
  const double rms = std::sqrt(energy / static_cast<double>(recorder.samples.size()));
  EXPECT_GT(rms, 1000.0) << "too quiet";
  EXPECT_LT(peak, 29'000) << "too close to clipping";

  // Every second has sound: the module has no gaps, its intro included.
  const size_t second = 2 * frames_per_second;
  for (size_t s = 0; s + second <= recorder.samples.size(); s += second) {
    double part = 0;
    for (size_t i = s; i < s + second; ++i)
      part += static_cast<double>(recorder.samples[i]) * recorder.samples[i];
    EXPECT_GT(std::sqrt(part / static_cast<double>(second)), 150.0)
        << "silent in second " << s / second;
  }
}

}  // namespace
}  // namespace music_test
