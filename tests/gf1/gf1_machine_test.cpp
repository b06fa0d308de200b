// The card as the program meets it: through the machine's port bus at
// 0x220, and nothing there when the machine has no card; and the line output
// the player's notes reach.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/dos.h"
#include "platform/machine/gf1.h"
#include "platform/ports.h"
#include "player/player.h"
#include "player/player_state.h"
#include "tests/player/module_builder.h"
#include "tests/support/program_state.h"
#include "tests/support/test_machine.h"
#include "tests/support/tune_folder.h"

namespace {

void write8(uint8_t r, uint8_t value) {
  platform::port_out8(0x323, r);
  platform::port_out8(0x325, value);
}

uint8_t read8(uint8_t r) {
  platform::port_out8(0x323, r);
  return platform::port_in8(0x325);
}

void poke(uint32_t address, uint8_t value) {
  platform::port_out8(0x323, 0x43);
  platform::port_out16(0x324, static_cast<uint16_t>(address));
  write8(0x44, static_cast<uint8_t>(address >> 16));
  platform::port_out8(0x327, value);
}

uint8_t peek(uint32_t address) {
  platform::port_out8(0x323, 0x43);
  platform::port_out16(0x324, static_cast<uint16_t>(address));
  write8(0x44, static_cast<uint8_t>(address >> 16));
  return platform::port_in8(0x327);
}

TEST(Gf1InMachine, CardAnswersAt0x220AndSetsTheFrameLength) {
  test_support::TestMachine pc;
  write8(0x4C, 0x00);
  write8(0x4C, 0x01);
  write8(0x4C, 0x07);
  EXPECT_EQ(read8(0x4C), 0x07);
  write8(0x0E, 0xD3);
  EXPECT_EQ(pc->frame_ticks(), 1600u);
  poke(0x12345, 0x5A);
  poke(0x02345, 0xA5);
  EXPECT_EQ(peek(0x12345), 0x5A);
  EXPECT_EQ(peek(0x02345), 0xA5);

  // A stopped voice at full volume on a non-zero byte, line output on:
  // machine time passing renders it.
  poke(0x100, 64);
  platform::port_out8(0x322, 0);
  write8(0x0E, 0xC0);  // one voice
  platform::port_out8(0x323, 0x0A);
  platform::port_out16(0x324, 0x0002);  // address 0x100
  platform::port_out8(0x323, 0x0B);
  platform::port_out16(0x324, 0x0000);
  platform::port_out8(0x323, 0x09);
  platform::port_out16(0x324, 0xFFF0);
  platform::port_out8(0x220, 0x01);
  std::vector<int16_t> out(2 * 40);
  pc->render_audio(out.data(), 40);
  EXPECT_EQ(out[0], 9184);  // pan 7 from power-up
  EXPECT_EQ(out[1], 8176);
}

TEST(Gf1InMachine, NoCardReadsAllOnes) {
  machine::MachineConfig config;
  config.card_present = false;
  test_support::TestMachine pc(config);
  write8(0x4C, 0x07);
  EXPECT_EQ(read8(0x4C), 0xFF);
  platform::port_out8(0x323, 0x8A);
  EXPECT_EQ(platform::port_in16(0x324), 0xFFFF);
  EXPECT_EQ(platform::port_in8(0x226), 0xFF);
  EXPECT_EQ(platform::port_in8(0x327), 0xFF);
  std::vector<int16_t> out(2 * 40, 1);
  pc->render_audio(out.data(), 40);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
}

class Recorder : public machine::AudioSink {
 public:
  void write(const int16_t* stereo, uint32_t frames, uint32_t) override {
    samples.insert(samples.end(), stereo, stereo + 2 * size_t{frames});
  }
  std::vector<int16_t> samples;
};

// A module of one note: a one-shot sample of 1,200 bytes, a decaying tone
// that ends on +72 (the loader repeats that byte behind it), at period 428,
// so it has played to its end within 0.15 s. The player then leaves the
// voice stopped on it at full volume.
std::vector<uint8_t> one_shot_module() {
  player_test::SampleSpec sample;
  sample.length_words = 600;
  for (int k = 0; k < 1200; ++k) {
    const int tone = (k % 16 < 8 ? 50 : -50) * (1200 - k) / 1200;
    sample.data.push_back(static_cast<uint8_t>(72 + tone));
  }
  player_test::ModuleSpec spec;
  spec.samples = {sample};
  player_test::set_cell(spec.patterns, 4, 0, 0, 0, player_test::make_cell(1, 428, 0, 0));
  spec.patterns.resize(1024, 0);
  return player_test::build_module(spec);
}

// The module played for two seconds on a machine with the card `options`
// builds, the audio as a recording gets it.
std::vector<int16_t> play_one_shot(const machine::Gf1Options& options) {
  test_support::TuneFolder folder("gf1-line");
  folder.write_tune(one_shot_module());
  test_support::reset_program_state();
  test_support::TestMachine pc;
  pc.record_ports(false);
  pc->plug_card(std::make_unique<machine::Gf1>(options));
  Recorder recorder;
  pc->set_audio_sink(&recorder);
  platform::dos::resize_memory(platform::dos::own_block(), 0x2000);
  player::gus_init();
  player::set_player_defaults();
  const bool loaded = !player::load_module("tormiel.mo4").failed;
  player::start_player();
  pc.advance_ms(2000);
  player::stop_player();
  player::free_module();
  pc->set_audio_sink(nullptr);
  EXPECT_TRUE(loaded);
  return recorder.samples;
}

// The last half second's mean of one side.
double tail_mean(const std::vector<int16_t>& stereo, int side) {
  const size_t frames = 30870 / 2;
  double sum = 0;
  for (size_t i = stereo.size() - 2 * frames; i < stereo.size(); i += 2) sum += stereo[i + side];
  return sum / frames;
}

// The chip keeps sounding a stopped voice at its last byte; the line
// output's coupling takes that level away, so the note ends in silence.
TEST(Gf1InMachine, AOneShotEndingOnItsLastByteSettlesToZeroMean) {
  const std::vector<int16_t> dac = play_one_shot(machine::Gf1Options{.coupled_output = false});
  const std::vector<int16_t> line = play_one_shot(machine::Gf1Options{});
  ASSERT_EQ(dac.size(), line.size());
  ASSERT_GT(dac.size(), 2u * 30870);
  for (int side = 0; side < 2; ++side) {
    // Voice 0 at pan 6: 72 x 256 at the note's volume less the pan offset.
    EXPECT_GT(tail_mean(dac, side), 1000.0) << "the DAC holds the last byte";
    EXPECT_EQ(dac[dac.size() - 2 + side], dac[dac.size() - 2 * 30870 / 2 + side]);
    EXPECT_EQ(tail_mean(line, side), 0.0) << "side " << side;
  }
  // The music itself reaches the line output: the note's first 0.1 s is
  // there on both outputs, the same apart from the high-pass.
  const size_t note_start = 2 * 30870 / 20;  // the note sounds from about 0.03 s
  double energy_dac = 0, energy_line = 0;
  for (size_t i = note_start; i < note_start + 2 * 3087; ++i) {
    energy_dac += static_cast<double>(dac[i]) * dac[i];
    energy_line += static_cast<double>(line[i]) * line[i];
  }
  EXPECT_GT(energy_line, 0.0);
  EXPECT_LT(energy_line, energy_dac);  // the note's own DC is going
}

}  // namespace
