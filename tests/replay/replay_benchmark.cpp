// Speed of replay with the card: an 8-channel song with notes and effects on
// every channel, a minute of machine time, timer_tick driven at the PIT rate
// with the card rendering between the interrupts. The variants split the
// cost: the card alone with the same voices left playing, and the player's
// steps alone with nothing rendered.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/dos.h"
#include "platform/far_ptr.h"
#include "platform/installed_machine.h"
#include "platform/machine/machine.h"
#include "player/gus.h"
#include "player/module_data.h"
#include "player/player.h"
#include "player/player_state.h"
#include "tests/support/program_state.h"

namespace {

constexpr uint16_t channels = 8;
constexpr uint16_t patterns = 4;
constexpr uint32_t one_minute_ms = 60'000;

// Eight looped samples uploaded to the card, four patterns in which every
// channel gets a note every other row and an effect on most rows.
void build_song() {
  using player::module;
  test_support::reset_program_state();
  platform::dos::resize_memory(platform::dos::own_block(), 0x2000);
  player::gus_init();
  player::set_player_defaults();
  player::player_state.channel_count = channels;
  player::player_state.master_volume = 32;

  uint32_t address = 0;
  for (uint16_t s = 0; s < channels; ++s) {
    const uint16_t length = static_cast<uint16_t>(4000 + 1000 * s);
    for (uint32_t k = 0; k <= length; ++k) {
      player::gus_poke(address + k, static_cast<uint8_t>((k * (s + 3)) & 0xFF));
    }
    module.sample_table[s] =
        player::SampleInfo{address, length, 48, s, 1000, static_cast<uint16_t>(length - 1000)};
    address += length + 1u;
  }

  const uint32_t bytes = uint32_t{patterns} * channels * 256;
  const platform::dos::MemoryResult block =
      platform::dos::allocate_memory(static_cast<uint16_t>(bytes / 16));
  module.pattern_memory = platform::FarPtr{block.value, 0};
  module.pattern_memory_allocated = block.ok;
  module.pattern_bytes = bytes;
  static constexpr uint16_t periods[] = {428, 381, 339, 320, 285, 254, 226, 214};
  static constexpr uint8_t effects[][2] = {{0x0, 0x37}, {0x4, 0x46}, {0xA, 0x02}, {0x3, 0x08},
                                           {0x6, 0x10}, {0xE, 0x93}, {0x1, 0x01}, {0xC, 0x30}};
  for (uint32_t cell = 0; cell < bytes / 4; ++cell) {
    const uint32_t channel = cell % channels;
    const uint32_t row = cell / channels;
    const uint8_t sample = static_cast<uint8_t>(channel + 1);
    const uint16_t period = (row % 2 == 0) ? periods[(row / 2 + channel) % 8] : 0;
    const uint8_t* effect = effects[(row + channel) % 8];
    const uint8_t b[4] = {static_cast<uint8_t>((sample & 0xF0) | (period >> 8)),
                          static_cast<uint8_t>(period & 0xFF),
                          static_cast<uint8_t>(((sample & 0x0F) << 4) | effect[0]), effect[1]};
    for (uint32_t i = 0; i < 4; ++i) {
      platform::far_write8(platform::far_at(module.pattern_memory, cell * 4 + i), b[i]);
    }
  }
  for (uint8_t k = 0; k < patterns; ++k) {
    module.order_table[k] = k;
  }
  module.song_length = patterns;
  module.restart_position = 0x7F;
}

// The whole of it: a minute of machine time with the player's interrupts and
// the card rendering 20 voices between them.
void BM_ReplayWithCardOneMinute(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    machine::Machine pc;
    machine::Installer installer(pc);
    build_song();
    player::start_player();
    state.ResumeTiming();
    pc.advance_ms(one_minute_ms);
    state.PauseTiming();
    player::stop_player();
    state.ResumeTiming();
  }
  state.counters["x_real_time"] = benchmark::Counter(60.0 * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayWithCardOneMinute)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The card alone: the same voices set playing by a few ticks, then a minute
// rendered with the timer left at the BIOS rate.
void BM_CardAloneOneMinute(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    machine::Machine pc;
    machine::Installer installer(pc);
    build_song();
    player::start_player();
    pc.advance_ms(200);
    player::stop_player();
    // stop_player stopped the voices; start them again as they were.
    for (uint8_t v = 0; v < channels; ++v) {
      player::gus_select_voice(v);
      player::gus_write8(player::Gf1Register::voice_control, 0x08);
    }
    state.ResumeTiming();
    pc.advance_ms(one_minute_ms);
  }
}
BENCHMARK(BM_CardAloneOneMinute)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The player's side alone: the 3,000 ticks of a minute at 50 a second, each
// with its fade and update step, the card taking the port traffic but
// rendering nothing.
void BM_ReplayStepsOneMinute(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    machine::Machine pc;
    machine::Installer installer(pc);
    build_song();
    state.ResumeTiming();
    for (uint32_t i = 0; i < 3000; ++i) {
      player::run_tick();
      player::fade_restarting_voices();
      player::update_voices();
    }
  }
}
BENCHMARK(BM_ReplayStepsOneMinute)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
