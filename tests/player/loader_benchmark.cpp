// Speed of load_module on the emulated machine: every sample byte goes to
// the card as five port writes, so the upload dominates a headless start-up.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/installed_machine.h"
#include "platform/machine/machine.h"
#include "player/module_data.h"
#include "player/player.h"
#include "player/player_state.h"
#include "tests/player/module_builder.h"
#include "tests/support/program_state.h"

namespace {

// A 4-channel module with 8 patterns and `sample_kilobytes` of samples in
// 16 samples.
void BM_LoadModule(benchmark::State& state) {
  const auto sample_kilobytes = static_cast<uint16_t>(state.range(0));
  player_test::ModuleSpec spec;
  spec.orders[0] = 7;
  spec.samples.assign(16, player_test::sample_of(static_cast<uint16_t>(sample_kilobytes * 32)));

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("player_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  {
    const std::vector<uint8_t> file = player_test::build_module(spec);
    std::ofstream out("BENCH.MOD", std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
  }

  for (auto _ : state) {
    state.PauseTiming();
    machine::Machine pc;
    machine::Installer installer(pc);
    platform::dos::resize_memory(platform::dos::own_block(), 0x2000);
    test_support::reset_program_state();
    state.ResumeTiming();
    benchmark::DoNotOptimize(player::load_module("BENCH.MOD"));
    player::free_module();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sample_kilobytes * 1024);

  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadModule)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
