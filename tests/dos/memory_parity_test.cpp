// The hosted PC gives a program the memory a plain DOS machine (DOSBox) gives
// it, so a module that plays in DOSBox plays here: an 8-channel module of 64
// patterns (128 KB of pattern memory) still leaves room for the loader's
// sample buffer after start-up's block and three screen buffers. With the
// 0x8000 paragraphs the PC once offered it does not, and the tune is silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/dos/audio_compare.h"
#include "tests/dos/tune_recordings.h"

namespace dos_test {
namespace {

// "8CHN": 64 patterns, the song one order long playing the last of them,
// whose first row starts a looped square wave on channel 0.
std::vector<uint8_t> eight_channels_sixty_four_patterns() {
  constexpr size_t patterns = 64, pattern_bytes = 64 * 8 * 4, sample_bytes = 2000;
  std::vector<uint8_t> m(1084 + patterns * pattern_bytes + sample_bytes, 0);
  const auto put16 = [&](size_t at, uint16_t v) {
    m[at] = static_cast<uint8_t>(v >> 8);
    m[at + 1] = static_cast<uint8_t>(v);
  };
  put16(20 + 22, sample_bytes / 2);  // sample 1: length in words
  m[20 + 25] = 64;                   // volume
  put16(20 + 28, sample_bytes / 2);  // loop over all of it
  m[950] = 1;
  m[951] = 0x7F;
  m[952] = patterns - 1;
  std::copy_n("8CHN", 4, m.begin() + 1080);
  const size_t cell = 1084 + (patterns - 1) * pattern_bytes;
  m[cell] = 0x01;  // sample 1, period 428
  m[cell + 1] = 0xAC;
  m[cell + 2] = 0x10;
  for (size_t i = 0; i < sample_bytes; ++i) {
    m[1084 + patterns * pattern_bytes + i] = (i / 25) % 2 ? 0x40 : 0xC0;
  }
  return m;
}

double loudest(const Audio& audio) {
  double peak = 0;
  for (const float s : audio.samples) peak = std::max(peak, double(std::fabs(s)));
  return peak;
}

TEST(MemoryParity, AnEightChannelModuleOfSixtyFourPatternsPlaysWithTheDefaultMemory) {
  struct Case {
    std::vector<std::string> memory;
    bool sound;
  };
  const Case cases[] = {{{}, true}, {{"--free-memory", "0x8000"}, false}};
  for (const Case& c : cases) {
    HostedRun run;
    std::vector<std::string> arguments{"--frames", "280", "--record-audio", "@tune.wav"};
    arguments.insert(arguments.end(), c.memory.begin(), c.memory.end());
    run_hosted({DISKMAG_PATH, eight_channels_sixty_four_patterns(), "", arguments}, run);
    ASSERT_EQ(run.finished.status, 0) << run.finished;
    Audio audio;
    ASSERT_EQ(read_wav(run.folder + "/tune.wav", audio), "");
    ASSERT_GT(audio.seconds(), 3.5);
    const std::string memory = c.memory.empty() ? "default memory" : c.memory[1];
    if (c.sound) {
      EXPECT_GT(loudest(audio), 0.01) << memory;
    } else {
      EXPECT_LT(loudest(audio), 0.001) << memory;
    }
  }
}

}  // namespace
}  // namespace dos_test
