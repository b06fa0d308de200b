// The hosted PC gives a program the memory a plain DOS machine (DOSBox) gives
// it, so a module that plays in DOSBox plays here: an 8-channel module of 64
// patterns (128 KB of pattern memory) still leaves room for the loader's
// sample buffer after start-up's block and three screen buffers. With the
// 0x8000 paragraphs the PC once offered it does not, and the tune is silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "player/module_format.h"
#include "tests/dos/audio_compare.h"
#include "tests/dos/tune_recordings.h"

namespace dos_test {
namespace {

// "8CHN": 64 patterns, the song one order long playing the last of them,
// whose first row starts a looped square wave on channel 0.
std::vector<uint8_t> eight_channels_sixty_four_patterns() {
  constexpr size_t patterns = 64, pattern_bytes = player::pattern_size(8), sample_bytes = 2000;
  constexpr size_t first_sample = player::sample_record_offset;
  std::vector<uint8_t> m(player::header_size + patterns * pattern_bytes + sample_bytes, 0);
  const auto put16 = [&](size_t at, uint16_t v) {
    m[at] = static_cast<uint8_t>(v >> 8);
    m[at + 1] = static_cast<uint8_t>(v);
  };
  put16(first_sample + player::sample_length_field, sample_bytes / 2);  // in words
  m[first_sample + player::sample_volume_field] = 64;
  put16(first_sample + player::sample_loop_length_field, sample_bytes / 2);  // all of it
  m[player::song_length_offset_31] = 1;
  m[player::song_length_offset_31 + 1] = 0x7F;
  m[player::order_offset_31] = patterns - 1;
  std::copy_n("8CHN", 4, m.begin() + player::signature_offset);
  const size_t cell = player::header_size + (patterns - 1) * pattern_bytes;
  const player::CellBytes note = player::encode_cell({1, 428, 0, 0});  // sample 1, period 428
  std::copy_n(note.bytes, player::bytes_per_cell, m.begin() + static_cast<std::ptrdiff_t>(cell));
  for (size_t i = 0; i < sample_bytes; ++i) {
    m[player::header_size + patterns * pattern_bytes + i] = (i / 25) % 2 ? 0x40 : 0xC0;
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
