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
#include "tests/support/tune_folder.h"

namespace music_test {
namespace {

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
  test_support::TuneFolder folder("music");
  folder.copy_tune(DM_MUSIC_MODULE);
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
