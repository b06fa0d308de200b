// The line output: the DAC's stream through the output's coupling capacitor,
// a first-order high-pass of a few hertz. A level the chip holds (a stopped
// voice on a non-zero byte) fades to nothing; music passes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "tests/gf1/card_driver.h"

namespace gf1_test {
namespace {

constexpr machine::Gf1Options line_output{};

// A voice stopped on a byte of 100 at full volume, pan 0: a held level of
// 25,550 on the left from the first frame.
void hold_level(CardDriver& d, uint8_t voices) {
  d.init_and_open();
  d.write8(reg::active_voices, static_cast<uint8_t>(0xC0 | (voices - 1)));
  d.poke(0x1000, 100);
  d.poke(0x1001, 100);
  d.select_voice(0);
  d.play(at(0x1000), at(0x1000), at(0x1000), 0, 0x03, 0xFFF0, 0);
}

// The step a held level makes decays as exp(-t / tau) with tau = 1 / (2 pi
// x 4 Hz), one group of frames behind the input, whatever the frame rate:
// the corner is the capacitor's, not the chip's.
TEST(Gf1LineOutput, AHeldLevelDecaysWithTheCornersTimeConstant) {
  constexpr double tau_s = 1.0 / (2 * std::numbers::pi * 4);
  for (const uint8_t voices : {14, 20, 32}) {
    CardDriver dac;
    CardDriver line(line_output);
    hold_level(dac, voices);
    hold_level(line, voices);
    const double rate_hz = 617'400.0 / voices;
    const auto at_tau =
        static_cast<uint32_t>(std::lround(tau_s * rate_hz)) + machine::gf1::line_group_frames;
    const std::vector<int16_t> held = dac.render(at_tau + 1);
    const std::vector<int16_t> out = line.render(at_tau + 1);
    const int level = held[0];
    EXPECT_EQ(held[2 * at_tau], level) << "the DAC holds it";
    EXPECT_EQ(out[0], level) << "the first frame passes whole";
    EXPECT_NEAR(out[2 * at_tau] / static_cast<double>(level), std::exp(-1.0), 0.006)
        << int{voices} << " voices";
    EXPECT_EQ(out[1], 0);  // pan 0: nothing on the right, before or after
    EXPECT_EQ(out[2 * at_tau + 1], 0);
  }
}

// The capacitor's charge carries from one render to the next: cut into
// blocks of any length, the stream is the same as in one block.
TEST(Gf1LineOutput, BlocksOfAnyLengthGiveTheSameStream) {
  CardDriver whole(line_output);
  CardDriver pieces(line_output);
  hold_level(whole, 20);
  hold_level(pieces, 20);
  std::vector<int16_t> cut;
  for (uint32_t length : {1u, 7u, 300u, 1u, 2000u, 13u, 678u}) {
    const std::vector<int16_t> part = pieces.render(length);
    cut.insert(cut.end(), part.begin(), part.end());
  }
  EXPECT_EQ(whole.render(3000), cut);
}

// A looped tone passes at full level: 8 samples a cycle at 617,400 / 20
// frames a second and one byte a frame, 3,859 Hz; and a 32-byte cycle
// stepped at 1/64 byte a frame, 15 Hz, loses a few per cent (a first-order
// high-pass at 4 Hz gives 0.966; the charge's lag of one group, 0.98).
TEST(Gf1LineOutput, TonesPassAndOnlyTheLowestLoseLevel) {
  struct Case {
    const char* name;
    uint32_t cycle_bytes;
    uint16_t fc;
    double low, high;  // line output peak / DAC peak, after a second
  };
  const Case cases[] = {
      {"3,859 Hz", 8, 1024, 0.99, 1.01},
      {"15 Hz", 32, 16, 0.95, 0.99},
  };
  for (const Case& c : cases) {
    CardDriver dac;
    CardDriver line(line_output);
    for (CardDriver* d : {&dac, &line}) {
      d->init_and_open();
      std::vector<int8_t> cycle(c.cycle_bytes + 1);
      for (size_t i = 0; i < cycle.size(); ++i) {
        cycle[i] = static_cast<int8_t>(std::lround(
            100 * std::sin(2 * std::numbers::pi * double(i % c.cycle_bytes) / c.cycle_bytes)));
      }
      d->upload(0x2000, cycle);
      d->select_voice(0);
      d->play(at(0x2000), at(0x2000 + c.cycle_bytes), at(0x2000), c.fc, 0x08, 0xFFF0, 0);
      d->render(30870);  // the coupling settles
    }
    auto peak = [](const std::vector<int16_t>& out) {
      int p = 0;
      for (size_t i = 0; i < out.size(); i += 2) p = std::max(p, std::abs(int{out[i]}));
      return p;
    };
    const double ratio = peak(line.render(30870)) / double(peak(dac.render(30870)));
    EXPECT_GT(ratio, c.low) << c.name;
    EXPECT_LT(ratio, c.high) << c.name;
  }
}

// A full-scale swing after a long held level goes past 16 bits on the line
// side (input less the charge): saturated, not wrapped.
TEST(Gf1LineOutput, ASwingPastFullScaleSaturates) {
  CardDriver line(line_output);
  line.init_and_open();
  line.write8(reg::active_voices, 0xC1);  // two voices
  line.poke(0x1000, 127);
  line.poke(0x1001, 127);
  line.poke(0x3000, 0x80);
  line.poke(0x3001, 0x80);
  for (uint8_t v = 0; v < 2; ++v) {
    line.select_voice(v);
    line.play(at(0x1000), at(0x1000), at(0x1000), 0, 0x03, 0xFFF0, 0);
  }
  line.render(61740);  // two seconds: the charge sits at the DAC's 32,767
  for (uint8_t v = 0; v < 2; ++v) {
    line.select_voice(v);
    line.set_position(reg::current_high, at(0x3000));  // both to -128
  }
  const std::vector<int16_t> out = line.render(2);
  EXPECT_EQ(out[0], -32768);
}

}  // namespace
}  // namespace gf1_test
