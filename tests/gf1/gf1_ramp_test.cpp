// Volume ramps: their duration, end rules, update rates and staggering, and
// volume writes while a ramp runs.
#include <gtest/gtest.h>

#include <vector>

#include "tests/gf1/card_driver.h"

namespace gf1_test {
namespace {

// Starts a ramp on the selected voice the way the player's voice output
// does: stop it, limits as 16-bit writes of table values, then the direction.
void start_ramp(CardDriver& d, uint16_t volume, uint16_t low, uint16_t high, uint8_t rate,
                uint8_t control) {
  d.write8(reg::ramp_control, 0x03);
  d.write16(reg::current_volume, volume);
  d.write8(reg::ramp_rate, rate);
  d.write16(reg::ramp_start, low);
  d.write16(reg::ramp_end, high);
  d.write8(reg::ramp_control, control);
}

TEST(Gf1Ramp, RunsToItsLimitAndStops) {
  struct Case {
    const char* name;
    uint16_t volume, low, high;
    uint8_t rate, control;
    uint32_t frames;
    uint16_t expected_volume;
    uint8_t expected_control;
  };
  // Rising from 0x4E2 by 63 a frame: 36 steps stay within 0xDF0, the 37th
  // frame finds the end passed and stops 0x32 short of it.
  const Case cases[] = {
      {"rising, still running", 0x4E20, 0x4E20, 0xDF80, 0x3F, 0x00, 36, 0xDBEF, 0x00},
      {"rising, stopped", 0x4E20, 0x4E20, 0xDF80, 0x3F, 0x00, 37, 0xDBEF, 0x01},
      {"rising, stays stopped", 0x4E20, 0x4E20, 0xDF80, 0x3F, 0x00, 90, 0xDBEF, 0x01},
      {"falling, still running", 0xDF80, 0x4E20, 0xDF80, 0x3F, 0x40, 36, 0x51CF, 0x40},
      {"falling, stopped", 0xDF80, 0x4E20, 0xDF80, 0x3F, 0x40, 37, 0x51CF, 0x41},
      {"started beyond its end", 0xE000, 0x4E20, 0xDF80, 0x3F, 0x00, 1, 0xE00F, 0x01},
      {"looping carries the overshoot", 0x4000, 0x4000, 0x5000, 0x3F, 0x08, 5, 0x43BF, 0x08},
      {"bidirectional reflects", 0x4000, 0x4000, 0x5000, 0x3F, 0x18, 5, 0x4C5F, 0x58},
      {"rate 1: every 8th frame", 0x4000, 0x4000, 0xF000, 0x41, 0x00, 80, 0x40AF, 0x00},
      {"rate 2: every 64th frame", 0x4000, 0x4000, 0xF000, 0x81, 0x00, 640, 0x40AF, 0x00},
      {"rate 3: every 512th frame", 0x4000, 0x4000, 0xF000, 0xC1, 0x00, 5120, 0x40AF, 0x00},
      {"falling past 0 wraps", 0x0100, 0x0000, 0x1000, 0x3F, 0x40, 1, 0xFD1F, 0x40},
  };
  for (const Case& c : cases) {
    CardDriver d;
    d.init_and_open();
    d.select_voice(0);
    start_ramp(d, c.volume, c.low, c.high, c.rate, c.control);
    d.render(c.frames);
    EXPECT_EQ(d.volume(), c.expected_volume) << c.name;
    EXPECT_EQ(d.read8(reg::read | reg::ramp_control), c.expected_control) << c.name;
  }
}

TEST(Gf1Ramp, SlowRatesUpdateOnFramesSpreadByVoice) {
  CardDriver d;
  d.init_and_open();
  for (uint8_t v = 0; v < 2; ++v) {
    d.select_voice(v);
    start_ramp(d, 0x4000, 0x4000, 0xF000, 0x45, 0x00);  // +5 every 8 frames
  }
  std::vector<int> changes[2];
  uint16_t last[2] = {0x400F, 0x400F};
  for (int frame = 0; frame < 24; ++frame) {
    d.render(1);
    for (uint8_t v = 0; v < 2; ++v) {
      d.select_voice(v);
      const uint16_t now = d.volume();
      if (now != last[v]) {
        EXPECT_EQ(now, last[v] + 0x50) << int{v};
        changes[v].push_back(frame);
      }
      last[v] = now;
    }
  }
  ASSERT_EQ(changes[0].size(), 3u);
  ASSERT_EQ(changes[1].size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(changes[1][i], changes[0][i] + 1);  // voice 1 a frame after voice 0
    if (i > 0) {
      EXPECT_EQ(changes[0][i] - changes[0][i - 1], 8);
    }
  }
}

TEST(Gf1Ramp, VolumeWrittenDuringARampIsWhereItContinues) {
  CardDriver d;
  d.init_and_open();
  d.select_voice(2);
  start_ramp(d, 0x4E20, 0x4E20, 0xDF80, 0x3F, 0x00);
  d.render(5);
  d.write16(reg::current_volume, 0x8000);
  d.render(1);
  EXPECT_EQ(d.volume(), 0x83FF);
  EXPECT_EQ(d.read8(reg::read | reg::ramp_control), 0x00);
  d.render(40);
  EXPECT_EQ(d.volume(), 0xDE8F);  // 0x800 + 24 x 63, the last step inside
  EXPECT_EQ(d.read8(reg::read | reg::ramp_control), 0x01);
}

TEST(Gf1Ramp, ShapesTheLevelOfAStoppedVoice) {
  CardDriver d;
  d.init_and_open();
  d.write8(reg::active_voices, 0xC0);  // voice 0 alone
  d.select_voice(0);
  d.poke(0x1000, 64);
  d.play(at(0x1000), at(0x1000), at(0x1000), 0, 0x03, 0x4E20, 0);
  start_ramp(d, 0x4E20, 0x4E20, 0xDF80, 0x3F, 0x00);
  const std::vector<int16_t> out = d.render(60);
  EXPECT_EQ(out[0], 7);  // a frame plays at the volume before its step
  for (size_t frame = 1; frame < 60; ++frame) {
    ASSERT_GE(out[2 * frame], out[2 * frame - 2]) << frame;
  }
  EXPECT_EQ(out[2 * 37], 3568);  // the stop value, 0xDBE
  EXPECT_EQ(out[2 * 59], 3568);
}

}  // namespace
}  // namespace gf1_test
