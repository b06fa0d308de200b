// Voice playback: pitch, the end and loop rules, stopped voices,
// interpolation, the volume and pan laws and the saturated mix.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "tests/gf1/card_driver.h"

namespace gf1_test {
namespace {

// A started card with `voices` active voices, voice 0 selected.
class Gf1Voice : public ::testing::Test {
 protected:
  void use_voices(uint8_t voices) {
    d.write8(reg::active_voices, static_cast<uint8_t>(0xC0 | (voices - 1)));
  }
  void SetUp() override {
    d.init_and_open();
    use_voices(1);
    d.select_voice(0);
  }
  // Output of the selected voice stopped at `position` for one frame.
  std::pair<int, int> level(uint32_t position, uint16_t volume, uint8_t pan) {
    d.play(position, position, position, 0, 0x03, volume, pan);
    const std::vector<int16_t> out = d.render(1);
    return {out[0], out[1]};
  }
  CardDriver d;
};

TEST_F(Gf1Voice, InterpolatesWithTheByteAfterThePosition) {
  d.poke(0x1000, 64);
  d.poke(0x1001, static_cast<uint8_t>(-64));
  d.poke(0xFFFFF, 64);
  d.poke(0x00000, static_cast<uint8_t>(-64));
  struct Case {
    uint32_t position;
    int left;
  };
  const Case cases[] = {
      {at(0x1000, 0), 16352},    {at(0x1000, 1), 16352},  // the lowest fraction bit is not used
      {at(0x1000, 128), 8176},   {at(0x1000, 256), 0},
      {at(0x1000, 511), -16225},  // floor, not truncation
      {at(0xFFFFF, 256), 0},      // the next byte wraps to address 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(level(c.position, 0xFFF0, 0).first, c.left) << std::hex << c.position;
  }
}

TEST_F(Gf1Voice, VolumeFollowsThePseudoFloatLaw) {
  d.poke(0x1000, 64);
  d.poke(0x2000, static_cast<uint8_t>(-64));
  struct Case {
    uint16_t volume;
    int positive;  // output of sample byte 64
    int negative;  // output of sample byte -64
  };
  const Case cases[] = {
      {0xFFF0, 16352, -16352}, {0xFFFF, 16352, -16352},  // bits 3..0 unused
      {0xF800, 12288, -12288},                           // mid-octave: linear, 0.75
      {0xF000, 8192, -8192},   {0xEFF0, 8176, -8176},
      {0x8000, 64, -64},       {0x4E20, 7, -8},  // the player's silence
      {0x0000, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(level(at(0x1000), c.volume, 0).first, c.positive) << std::hex << c.volume;
    EXPECT_EQ(level(at(0x2000), c.volume, 0).first, c.negative) << std::hex << c.volume;
  }
}

TEST_F(Gf1Voice, PanSubtractsTheChipsOffsetsPerSide) {
  d.poke(0x1000, 64);
  struct Case {
    uint16_t volume;
    uint8_t pan;
    int left;
    int right;
  };
  // Sample byte 64 at full volume; left uses offset[p], right offset[15 - p].
  const Case cases[] = {
      {0xFFF0, 0, 16352, 0},     {0xFFF0, 1, 15328, 1022},  {0xFFF0, 2, 14304, 2296},
      {0xFFF0, 3, 13280, 3320},  {0xFFF0, 4, 12256, 4592},  {0xFFF0, 5, 11744, 5872},
      {0xFFF0, 6, 10208, 6896},  {0xFFF0, 7, 9184, 8176},   {0xFFF0, 8, 8176, 9184},
      {0xFFF0, 9, 6896, 10208},  {0xFFF0, 10, 5872, 11744}, {0xFFF0, 11, 4592, 12256},
      {0xFFF0, 12, 3320, 13280}, {0xFFF0, 13, 2296, 14304}, {0xFFF0, 14, 1022, 15328},
      {0xFFF0, 15, 0, 16352},    {0x3000, 14, 0, 1},  // the offset takes the left side below zero
  };
  for (const Case& c : cases) {
    EXPECT_EQ(level(at(0x1000), c.volume, c.pan), std::make_pair(c.left, c.right))
        << "pan " << int{c.pan};
  }
}

TEST_F(Gf1Voice, BoundaryRules) {
  struct Case {
    const char* name;
    uint8_t control;
    uint8_t rollover;  // ramp control bit 2
    uint16_t fc;
    uint32_t start, end, position;
    uint32_t frames;
    uint32_t expected_position;
    uint8_t expected_control;
  };
  const Case cases[] = {
      {"loop: the end itself is inside", 0x08, 0x00, 1024, at(0x100), at(0x110), at(0x100), 16,
       at(0x110), 0x08},
      {"loop: period is end - start", 0x08, 0x00, 1024, at(0x100), at(0x110), at(0x100), 17,
       at(0x101), 0x08},
      {"loop: overshoot carried", 0x08, 0x00, 1536, at(0x100), at(0x110), at(0x10F), 1,
       at(0x100, 256), 0x08},
      {"loop backward", 0x48, 0x00, 1024, at(0x100), at(0x110), at(0x100), 1, at(0x10F), 0x48},
      {"bidirectional at the end", 0x18, 0x00, 1536, at(0x100), at(0x110), at(0x10F), 1,
       at(0x10F, 256), 0x58},
      {"bidirectional at the start", 0x58, 0x00, 1536, at(0x100), at(0x110), at(0x100, 256), 1,
       at(0x101), 0x18},
      {"one-shot keeps its last position", 0x00, 0x00, 1536, at(0x200), at(0x204), at(0x200), 3,
       at(0x203), 0x01},
      {"one-shot stays stopped", 0x00, 0x00, 1536, at(0x200), at(0x204), at(0x200), 50, at(0x203),
       0x01},
      {"one-shot backward", 0x40, 0x00, 1024, at(0x200), at(0x210), at(0x202), 5, at(0x200), 0x41},
      {"rollover runs on", 0x00, 0x04, 1024, at(0x200), at(0x204), at(0x200), 10, at(0x20A), 0x00},
      {"loop wins over rollover", 0x08, 0x04, 1024, at(0x200), at(0x204), at(0x200), 5, at(0x201),
       0x08},
      {"frequency bit 0 is not used", 0x08, 0x00, 1025, at(0x100), at(0x200), at(0x100), 4,
       at(0x104), 0x08},
      {"stopped by the stop bit", 0x02, 0x00, 1024, at(0x100), at(0x200), at(0x100), 4, at(0x100),
       0x02},
      {"loop start keeps 4 fraction bits", 0x08, 0x00, 1024, at(0x100, 0x1F), at(0x110), at(0x110),
       1, at(0x101), 0x08},
      {"end keeps 4 fraction bits", 0x00, 0x00, 1024, at(0x100), at(0x110, 0x1F), at(0x10F, 0x10),
       1, at(0x10F, 0x10), 0x01},
      {"one-shot placed past its end stops at once", 0x00, 0x00, 1024, at(0x200), at(0x204),
       at(0x300), 3, at(0x300), 0x01},
      {"loop placed past its end folds back each frame", 0x08, 0x00, 1024, at(0x200), at(0x210),
       at(0x300), 2, at(0x2E2), 0x08},
      {"frequency 0 stands still", 0x08, 0x00, 0, at(0x100), at(0x200), at(0x150, 7), 9,
       at(0x150, 7), 0x08},
  };
  // Each case with the volume ramp stopped and with a slow ramp running.
  for (const uint8_t ramp : {uint8_t{0x03}, uint8_t{0x00}}) {
    for (const Case& c : cases) {
      CardDriver card;
      card.init_and_open();
      card.select_voice(0);
      card.play(c.start, c.end, c.position, c.fc, c.control);
      card.write16(reg::current_volume, 0x8000);
      card.write16(reg::ramp_start, 0x0000);
      card.write16(reg::ramp_end, 0xFF00);
      card.write8(reg::ramp_rate, 0xC1);
      card.write8(reg::ramp_control, static_cast<uint8_t>(ramp | c.rollover));
      card.render(c.frames);
      EXPECT_EQ(card.position(), c.expected_position) << c.name << ", ramp " << int{ramp};
      EXPECT_EQ(card.read8(reg::read | reg::voice_control), c.expected_control)
          << c.name << ", ramp " << int{ramp};
    }
  }
}

TEST_F(Gf1Voice, StoppedVoiceSoundsAtItsFrozenPosition) {
  d.poke(0x202, 10);
  d.poke(0x203, 64);
  d.poke(0x204, 100);  // past the end; interpolation weight 0 at the stop
  d.play(at(0x200), at(0x204), at(0x200), 1536, 0x00);
  const std::vector<int16_t> out = d.render(100);
  EXPECT_EQ(d.read8(reg::read | reg::voice_control), 0x01);
  EXPECT_EQ(d.position(), at(0x203));
  for (size_t frame = 3; frame < 100; ++frame) {
    ASSERT_EQ(out[2 * frame], 16352) << frame;
    ASSERT_EQ(out[2 * frame + 1], 0) << frame;
  }
}

// Rising zero crossings of the left channel.
int cycles(const std::vector<int16_t>& out) {
  int count = 0;
  for (size_t i = 2; i < out.size(); i += 2) {
    if (out[i - 2] < 0 && out[i] >= 0) ++count;
  }
  return count;
}

TEST_F(Gf1Voice, LoopedSamplePlaysAtThePitchOfItsFrequencyControl) {
  use_voices(20);  // 30,870 frames a second
  struct Case {
    uint16_t fc;
    uint32_t loop_bytes;
  };
  const Case cases[] = {{1024, 32}, {276, 64}, {1045, 100}, {2048, 50}, {130, 20}};
  for (const Case& c : cases) {
    std::vector<int8_t> wave(c.loop_bytes + 1);
    for (uint32_t i = 0; i < wave.size(); ++i) {
      wave[i] = static_cast<int8_t>(
          std::lround(100 * std::sin(2 * std::numbers::pi * (i + 0.5) / c.loop_bytes)));
    }
    d.upload(0x4000, wave);
    d.play(at(0x4000), at(0x4000 + c.loop_bytes), at(0x4000), c.fc, 0x08);
    const double expected = c.fc / 1024.0 * 30870 / c.loop_bytes;
    EXPECT_NEAR(cycles(d.render(30870)), expected, 1.5) << c.fc;
  }

  // With a whole step per frame the output repeats exactly every
  // end - start frames (the start itself is not played again: the strict
  // end test plays the end byte instead).
  d.play(at(0x4000), at(0x4010), at(0x4000), 1024, 0x08);
  const std::vector<int16_t> out = d.render(200);
  for (size_t frame = 1; frame + 16 < 200; ++frame) {
    ASSERT_EQ(out[2 * frame], out[2 * (frame + 16)]) << frame;
  }
  EXPECT_NE(out[0], out[2]);
}

TEST_F(Gf1Voice, OnlyActiveVoicesPlay) {
  use_voices(20);
  d.poke(0x1000, 100);
  for (uint8_t v = 0; v < 32; ++v) {
    d.select_voice(v);
    d.write16(reg::current_volume, 0);
  }
  d.select_voice(20);
  d.play(at(0x1000), at(0x2000), at(0x1000), 0, 0x08);
  EXPECT_EQ(d.render(4)[0], 0);
  d.play(at(0x1000), at(0x2000), at(0x1000), 1024, 0x08);
  d.render(4);
  EXPECT_EQ(d.position(), at(0x1000));  // not processed, not moved

  d.select_voice(19);
  d.play(at(0x1000), at(0x2000), at(0x1000), 0, 0x08);
  EXPECT_EQ(d.render(4)[0], 25550);  // 100 * 256 * 511 / 512
}

TEST_F(Gf1Voice, MixSaturatesAtSixteenBits) {
  struct Case {
    uint8_t voices;
    int8_t sample;
    int left;
  };
  const Case cases[] = {
      {1, 127, 32448}, {2, 64, 32704}, {2, 127, 32767}, {1, -128, -32704}, {4, -128, -32768},
  };
  for (const Case& c : cases) {
    CardDriver card;
    card.init_and_open();
    card.write8(reg::active_voices, static_cast<uint8_t>(0xC0 | (c.voices - 1)));
    card.poke(0x1000, static_cast<uint8_t>(c.sample));
    for (uint8_t v = 0; v < c.voices; ++v) {
      card.select_voice(v);
      card.play(at(0x1000), at(0x1000), at(0x1000), 0, 0x03);
    }
    // Enough frames for the four-frame rounds of the output stage.
    const std::vector<int16_t> out = card.render(9);
    for (size_t frame = 1; frame < 9; ++frame) {
      EXPECT_EQ(out[2 * frame], c.left) << int{c.voices} << " x " << int{c.sample};
      EXPECT_EQ(out[2 * frame + 1], 0);
    }
  }
}

// A long block takes the renderer's run paths (eight and four frames a
// round, then the rest); one frame at a time takes the frame-by-frame path.
// Both must give the same output and leave the voice at the same position,
// with full-scale noise (the interpolation's extremes) and every direction.
TEST(Gf1VoiceRuns, LongBlocksMatchFrameByFrame) {
  std::vector<int8_t> noise(8192);
  uint32_t seed = 99;
  for (size_t i = 0; i < noise.size(); ++i) {
    seed = seed * 1103515245 + 12345;
    noise[i] = static_cast<int8_t>(i % 61 == 0 ? -128 : i % 67 == 0 ? 127 : seed >> 24);
  }
  struct Case {
    const char* name;
    uint32_t start, end, position;
    uint16_t fc;
    uint8_t control;
    uint8_t pan;
  };
  const Case cases[] = {
      {"slow forward loop", at(0x100), at(0x400, 32), at(0x100), 0x0106, 0x08, 0},
      {"fast forward loop", at(0x100), at(0x1F00), at(0x180, 77), 0xFFFE, 0x08, 15},
      {"backward loop", at(0x200), at(0x900), at(0x880, 300), 0x0A12, 0x48, 3},
      {"slow backward loop", at(0x200), at(0x900), at(0x880, 300), 0x07F6, 0x48, 5},
      {"bidirectional", at(0x300), at(0x340), at(0x310), 0x2F00, 0x18, 11},
      {"one-shot to its end", at(0x100), at(0x500), at(0x100), 0x1800, 0x00, 7},
      {"loop at the top of memory", at(0xFE100), at(0xFFFFF, 480), at(0xFFF00), 0x3000, 0x08, 9},
      {"slow loop at the top", at(0xFFE00), at(0xFFFFF, 480), at(0xFFF80), 0x0700, 0x08, 4},
  };
  constexpr uint32_t frames = 1000;
  for (const Case& c : cases) {
    CardDriver block, single;
    for (CardDriver* d : {&block, &single}) {
      d->init_and_open();
      d->upload(0, noise);
      d->upload(0xFE000, noise);
      d->select_voice(0);
      d->play(c.start, c.end, c.position, c.fc, c.control, 0xF000, c.pan);
    }
    const std::vector<int16_t> whole = block.render(frames);
    std::vector<int16_t> pieces;
    for (uint32_t i = 0; i < frames; ++i) {
      const std::vector<int16_t> one = single.render(1);
      pieces.insert(pieces.end(), one.begin(), one.end());
    }
    EXPECT_EQ(whole, pieces) << c.name;
    EXPECT_EQ(block.position(), single.position()) << c.name;
  }
}

}  // namespace
}  // namespace gf1_test
