// Render speed of the card model at 20 active voices (30,870 frames a
// second), in voice-seconds rendered per CPU second, with 8 or 20 voices
// playing looped samples and the rest stopped, as during the magazine's
// music. Rendering goes in 31-frame pieces, about one millisecond, as the
// machine once rendered between timer interrupts, and in 310-frame pieces,
// about the ten milliseconds between the player's card accesses, as the
// machine renders now that it catches the card up only when it is accessed.
// All but one render the line output, as the hosts hear it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "tests/gf1/card_driver.h"

namespace gf1_test {
namespace {

constexpr uint32_t frames_per_second = 30870;
constexpr uint32_t millisecond_piece = 31;
constexpr uint32_t player_span_piece = 310;

void set_up(CardDriver& d, int playing, bool ramps) {
  d.init_and_open();
  std::vector<int8_t> noise(16384 + 1);
  uint32_t seed = 12345;
  for (int8_t& byte : noise) {
    seed = seed * 1103515245 + 12345;
    byte = static_cast<int8_t>(seed >> 24);
  }
  d.upload(0, noise);
  for (int v = 0; v < playing; ++v) {
    d.select_voice(static_cast<uint8_t>(v));
    const uint32_t start = static_cast<uint32_t>(v) * 512;
    d.play(at(start), at(start + 8000), at(start), static_cast<uint16_t>(1094 - 40 * v), 0x08,
           0xD800, static_cast<uint8_t>((v & 1) ? 9 : 6));
    if (ramps) {  // a ramp sweeping up and down for ever
      d.write16(reg::ramp_start, 0x8000);
      d.write16(reg::ramp_end, 0xD000);
      d.write8(reg::ramp_rate, 0x05);
      d.write8(reg::ramp_control, 0x18);
    }
  }
}

void render_voices(benchmark::State& state, bool ramps, uint32_t piece_frames,
                   const machine::Gf1Options& options = {}) {
  const int playing = static_cast<int>(state.range(0));
  CardDriver d{options};
  set_up(d, playing, ramps);
  std::vector<int16_t> out(2 * piece_frames);
  uint64_t frames = 0;
  for (auto _ : state) {
    d.card.render(out.data(), piece_frames);
    benchmark::DoNotOptimize(out.data());
    frames += piece_frames;
  }
  state.counters["voice_s_per_cpu_s"] = benchmark::Counter(
      static_cast<double>(frames) * playing / frames_per_second, benchmark::Counter::kIsRate);
  state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(frames) / frames_per_second,
                                                    benchmark::Counter::kIsRate);
}

void BM_PlayingVoices(benchmark::State& state) { render_voices(state, false, millisecond_piece); }
void BM_PlayingVoicesWithRamps(benchmark::State& state) {
  render_voices(state, true, millisecond_piece);
}
void BM_PlayingVoicesPlayerSpans(benchmark::State& state) {
  render_voices(state, false, player_span_piece);
}

// The DAC's stream alone, without the line output's coupling: the
// difference to the line output is what the coupling costs.
void BM_PlayingVoicesPlayerSpansDac(benchmark::State& state) {
  render_voices(state, false, player_span_piece, dac_output);
}

BENCHMARK(BM_PlayingVoices)->Arg(8)->Arg(20);
BENCHMARK(BM_PlayingVoicesWithRamps)->Arg(8)->Arg(20);
BENCHMARK(BM_PlayingVoicesPlayerSpans)->Arg(8)->Arg(20);
BENCHMARK(BM_PlayingVoicesPlayerSpansDac)->Arg(8)->Arg(20);

}  // namespace
}  // namespace gf1_test

BENCHMARK_MAIN();
