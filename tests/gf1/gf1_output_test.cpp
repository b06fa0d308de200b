// What reaches the output: reset and DAC bits, the line output switch, and
// a note played as the player plays one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "tests/gf1/card_driver.h"

namespace gf1_test {
namespace {

bool silent(const std::vector<int16_t>& out) {
  return std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; });
}

TEST(Gf1Output, PowerUpAndUnopenedLineOutAreSilent) {
  CardDriver d;
  d.poke(0, 100);                     // a stopped voice sits on this byte
  EXPECT_TRUE(silent(d.render(64)));  // in reset, line out off
  d.init();
  EXPECT_FALSE(d.card.line_out_on());
  EXPECT_TRUE(silent(d.render(64)));
  d.card.write8(mix_control, 0x01);
  EXPECT_TRUE(d.card.line_out_on());
  EXPECT_FALSE(silent(d.render(64)));  // 20 stopped voices at 0x4E2 on 100
}

TEST(Gf1Output, ResetDacAndLineOutGateTheOutput) {
  struct Case {
    const char* name;
    std::vector<uint8_t> reset_writes;
    uint8_t mix;
    bool heard;
    bool voices_move;
  };
  const Case cases[] = {
      {"running, DAC on, line out on", {0x07}, 0x01, true, true},
      {"DAC on without IRQs", {0x03}, 0x01, true, true},
      {"line in and out off", {0x07}, 0x03, false, true},
      {"line out off, line in on", {0x07}, 0x02, false, true},
      {"DAC off", {0x01}, 0x01, false, true},
      {"master reset", {0x00}, 0x01, false, false},
      {"reset, then 0x07 at once", {0x00, 0x07}, 0x01, false, true},
      {"reset and out of it again", {0x00, 0x01, 0x07}, 0x01, true, true},
  };
  for (const Case& c : cases) {
    CardDriver d;
    d.init_and_open();
    std::vector<int8_t> wave(65);
    for (size_t i = 0; i < wave.size(); ++i) {
      wave[i] = static_cast<int8_t>((i & 8) ? 90 : -90);
    }
    d.upload(0x100, wave);
    d.select_voice(0);
    d.play(at(0x100), at(0x140), at(0x100), 1024, 0x08, 0xFFF0, 7);
    for (uint8_t w : c.reset_writes) d.write8(reg::reset, w);
    d.card.write8(mix_control, c.mix);
    const std::vector<int16_t> out = d.render(100);
    EXPECT_EQ(!silent(out), c.heard) << c.name;
    EXPECT_EQ(d.position() != at(0x100), c.voices_move) << c.name;
  }
}

// The card driven as the player drives it: start-up, a sample uploaded byte
// by byte, pan from the pan table, the fade and update ramps and a looped
// note start, then the voices stopped. The rendered audio is checked for
// level, DC and clipping and written to a WAV file in the test's temporary
// directory for listening (GF1_WAV_DIR chooses another).
void write_wav(const std::string& path, const std::vector<int16_t>& stereo, uint32_t rate) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  auto u32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  const auto bytes = static_cast<uint32_t>(stereo.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(2);
  u32(rate);
  u32(rate * 4);
  u16(4);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  std::fwrite(stereo.data(), 2, stereo.size(), f);
  std::fclose(f);
}

TEST(Gf1Output, PlayerLikeNoteIsCleanAndWritesAWav) {
  CardDriver d;
  d.init();
  // A 64-byte sine loop with its first byte repeated past the end.
  std::vector<int8_t> wave(65);
  for (size_t i = 0; i < wave.size(); ++i) {
    wave[i] = static_cast<int8_t>(
        std::lround(120 * std::sin(2 * std::numbers::pi * double(i % 64) / 64)));
  }
  d.upload(0, wave);
  d.select_voice(0);
  d.write8(reg::pan_position, 6);
  d.card.write8(mix_control, 0x01);

  // Fade (4th interrupt), then update (5th): stop, position, end, loop start,
  // ramp up from silence to volume 63, frequency of period 214, start.
  const uint16_t silence = 0x4E20;
  const uint16_t loud = 0xDF80;
  d.write8(reg::ramp_control, 0x03);
  d.write16(reg::ramp_start, silence);
  d.write16(reg::ramp_end, silence);
  d.write8(reg::ramp_control, 0x40);
  d.render(31);
  d.write8(reg::voice_control, 0x03);
  d.delay();
  d.set_position(reg::current_high, at(0));
  d.delay();
  d.set_position(reg::end_high, at(64));
  d.set_position(0x02, at(0));
  d.write8(reg::voice_control, 0x03);
  d.write8(reg::ramp_control, 0x03);
  d.write16(reg::ramp_start, silence);
  d.write16(reg::ramp_end, loud);
  d.write8(reg::ramp_control, 0x00);
  d.write16(reg::frequency_control, 552);
  d.write8(reg::voice_control, 0x08);
  d.delay();
  std::vector<int16_t> out = d.render(30870);

  // Fade out and stop, as at the end of the run.
  d.write8(reg::ramp_control, 0x03);
  d.write16(reg::ramp_start, silence);
  d.write16(reg::ramp_end, loud);
  d.write8(reg::ramp_control, 0x40);
  const std::vector<int16_t> tail = d.render(3000);
  out.insert(out.end(), tail.begin(), tail.end());
  d.write8(reg::voice_control, 0x03);
  d.card.write8(mix_control, 0x03);
  const std::vector<int16_t> closed = d.render(100);
  EXPECT_TRUE(silent(closed));

  int peak[2] = {0, 0};
  int64_t sum[2] = {0, 0};
  for (size_t i = 0; i < out.size(); ++i) {
    peak[i & 1] = std::max(peak[i & 1], std::abs(int{out[i]}));
    sum[i & 1] += out[i];
  }
  // The ramp stops at 0xDBE; pan 6 takes 192 off the left volume (0xCFE,
  // gain 0.1245) and 336 off the right (0xC6E, 0.0894): peaks of about
  // 3,820 and 2,740 for the sample's 120.
  EXPECT_GT(peak[0], 3700);
  EXPECT_LT(peak[0], 3900);
  EXPECT_GT(peak[1], 2650);
  EXPECT_LT(peak[1], 2800);
  const auto frames = static_cast<int64_t>(out.size() / 2);
  EXPECT_LT(std::abs(sum[0] / frames), 40);  // DC well under 1 % of the peak
  EXPECT_LT(std::abs(sum[1] / frames), 40);
  // The fade leaves only the silence level, about -70 dB.
  EXPECT_LE(std::abs(int{out[out.size() - 2]}), 16);

  const char* dir = std::getenv("GF1_WAV_DIR");
  const std::string path = (dir ? std::string(dir) + "/" : ::testing::TempDir()) + "gf1_note.wav";
  write_wav(path, out, 30870);
  std::printf("wrote %s\n", path.c_str());
}

}  // namespace
}  // namespace gf1_test
