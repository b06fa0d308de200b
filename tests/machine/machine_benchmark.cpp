// Speed of the machine in a headless run: a minute of machine time with the
// display loop polling the retrace and a 1 kHz timer handler, as the magazine
// runs, with and without the card; and a sample upload through the card's
// ports, five port writes a byte as the player makes them, to the card and to
// a machine without one. Argument 0: the
// machine takes its bus lock; 1: it is driven from one thread and takes none
// (the headless host).
#include <benchmark/benchmark.h>

#include "platform/far_ptr.h"
#include "platform/installed_machine.h"
#include "platform/interrupts.h"
#include "platform/machine/machine.h"
#include "platform/ports.h"
#include "platform/video_memory.h"

namespace {

void timer_handler() {
  platform::port_out8(0x20, 0x20);
  platform::port_out8(0x322, 0);  // a card write per interrupt
  platform::port_out8(0x323, 0x0D);
}

void run_minute(benchmark::State& state, bool card) {
  for (auto _ : state) {
    machine::MachineConfig config;
    config.card_present = card;
    config.single_threaded = state.range(0) != 0;
    machine::Machine pc(config);
    machine::Installer installer(pc);
    platform::write_vector(8, platform::handler_address(timer_handler));
    platform::port_out8(0x43, 0x36);
    platform::port_out8(0x40, 0xA9);
    platform::port_out8(0x40, 0x04);
    static uint8_t frame[64000];
    while (pc.ms_elapsed() < 60000) {
      while ((platform::port_in8(0x3DA) & 0x08) == 0) {
      }
      while ((platform::port_in8(0x3DA) & 0x08) != 0) {
      }
      platform::far_copy_from_near(platform::video_memory, frame, 64000);
    }
    benchmark::DoNotOptimize(pc.timer_interrupts());
  }
}

void BM_MinuteWithoutCard(benchmark::State& state) { run_minute(state, false); }
void BM_MinuteWithIdleGf1(benchmark::State& state) { run_minute(state, true); }

void upload_64k(benchmark::State& state, bool card) {
  constexpr uint32_t bytes = 65536;
  machine::MachineConfig config;
  config.card_present = card;
  config.single_threaded = state.range(0) != 0;
  machine::Machine pc(config);
  machine::Installer installer(pc);
  for (auto _ : state) {
    for (uint32_t address = 0; address < bytes; ++address) {
      platform::port_out8(0x323, 0x43);  // DRAM address bits 15..0
      platform::port_out16(0x324, static_cast<uint16_t>(address));
      platform::port_out8(0x323, 0x44);  // bits 19..16
      platform::port_out8(0x325, static_cast<uint8_t>(address >> 16));
      platform::port_out8(0x327, static_cast<uint8_t>(address * 7));
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

void BM_CardUpload64K(benchmark::State& state) { upload_64k(state, true); }
// The same writes with no card to take them: no slower.
void BM_UploadToAbsentCard64K(benchmark::State& state) { upload_64k(state, false); }

BENCHMARK(BM_MinuteWithoutCard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinuteWithIdleGf1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardUpload64K)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadToAbsentCard64K)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
