// The comparison of two recordings of the tune: another card's capture of the
// same tune passes; a wrong tempo, a channel missing or no sound fails.
// The recordings are the hosted magazine's, of the tune as built and of
// damaged copies of it.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/dos/audio_compare.h"
#include "tests/dos/tune_recordings.h"

namespace dos_test {
namespace {

constexpr double recorded_seconds = 60;
constexpr double capture_from_seconds = 17;
constexpr double capture_seconds = 12;

// What a capture from another card looks like: another rate, another level.
Audio as_another_card(const Audio& audio, uint32_t rate_hz, float gain) {
  Audio out;
  out.rate_hz = rate_hz;
  const double step = double(audio.rate_hz) / rate_hz;
  for (double at = 0; at + 1 < double(audio.samples.size()); at += step) {
    const size_t i = static_cast<size_t>(at);
    const double f = at - double(i);
    out.samples.push_back(
        gain * static_cast<float>(audio.samples[i] * (1 - f) + audio.samples[i + 1] * f));
  }
  return out;
}

// The magazine's recording of `module`, 60 s.
Audio record(const std::vector<uint8_t>& module) {
  HostedRun run;
  const auto frames = static_cast<unsigned>(recorded_seconds * retraces_per_second);
  std::vector<std::string> arguments{"--frames", std::to_string(frames), "--record-audio",
                                     "@tune.wav"};
  run_hosted({DISKMAG_PATH, module, "", arguments}, run);
  EXPECT_EQ(run.finished.status, 0) << run.finished;
  Audio audio;
  const std::string error = read_wav(run.folder + "/tune.wav", audio);
  EXPECT_EQ(error, "");
  return audio;
}

class TuneComparisonTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tune_ = new std::vector<uint8_t>(read_bytes(DM_MUSIC_MODULE));
    reference_ = new Audio(record(*tune_));
  }
  static void TearDownTestSuite() {
    delete reference_;
    delete tune_;
  }
  // 12 s of `audio` from 17 s on, as a 44.1 kHz capture would hold it,
  // compared with the reference.
  static TuneComparison capture_compared(const Audio& audio) {
    const Audio capture =
        as_another_card(slice(audio, capture_from_seconds, capture_seconds), 44100, 0.6f);
    return compare_tunes(capture, *reference_);
  }
  static std::vector<uint8_t>* tune_;
  static Audio* reference_;
};
std::vector<uint8_t>* TuneComparisonTest::tune_ = nullptr;
Audio* TuneComparisonTest::reference_ = nullptr;

TEST_F(TuneComparisonTest, TheSameTuneFromAnotherCardIsTheSameWhereverItStarts) {
  ASSERT_GT(reference_->seconds(), recorded_seconds - 1);
  const TuneComparison same = capture_compared(*reference_);
  EXPECT_TRUE(same.same) << same.report;
  EXPECT_NEAR(same.offset_seconds, capture_from_seconds, 0.02) << same.report;
  // A capture that starts with a second of silence is placed by its sound.
  Audio early = as_another_card(slice(*reference_, 3, capture_seconds), 44100, 1.0f);
  early.samples.insert(early.samples.begin(), 44100, 0.0f);
  const TuneComparison placed = compare_tunes(early, *reference_);
  EXPECT_TRUE(placed.same) << placed.report;
  EXPECT_NEAR(placed.lead_in_seconds, 1.0, 0.02);
  EXPECT_NEAR(placed.offset_seconds, 3, 0.02) << placed.report;
}

TEST_F(TuneComparisonTest, ATempoAFewPercentOffDiffers) {
  const uint8_t tempo = first_tempo(*tune_);
  for (const int percent : {-3, 3}) {
    const auto changed = static_cast<uint8_t>(std::lround(tempo * (1 + percent / 100.0)));
    const TuneComparison result = capture_compared(record(with_tempo(*tune_, changed)));
    EXPECT_FALSE(result.same) << "tempo " << int(changed) << " for " << int(tempo) << "\n"
                              << result.report;
  }
}

TEST_F(TuneComparisonTest, EachChannelMissingDiffers) {
  for (int channel = 0; channel < 4; ++channel) {
    const TuneComparison result = capture_compared(record(without_channel(*tune_, channel)));
    EXPECT_FALSE(result.same) << "channel " << channel << " missing\n" << result.report;
  }
}

// A card that plays nothing still gives a capture: its silence.
TEST_F(TuneComparisonTest, SilenceOnEitherSideDiffers) {
  Audio silence;
  silence.rate_hz = 44100;
  silence.samples.assign(static_cast<size_t>(recorded_seconds * 44100), 0.0f);
  const TuneComparison silent_capture =
      compare_tunes(slice(silence, 0, capture_seconds), *reference_);
  EXPECT_FALSE(silent_capture.same) << silent_capture.report;
  const TuneComparison silent_reference = compare_tunes(
      as_another_card(slice(*reference_, capture_from_seconds, capture_seconds), 44100, 1.0f),
      silence);
  EXPECT_FALSE(silent_reference.same) << silent_reference.report;
}

}  // namespace
}  // namespace dos_test
