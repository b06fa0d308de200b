// The magazine with its own tune, headless for 20 s of machine time: start-up
// with the sample upload, the replay, the mouse moving over the contents, and
// the right button ending the run with the shutdown. The port trace (the
// accesses the host's --trace-ports writes, each with its timer interrupt
// count) and the audio are hashed and held here. The audio is held twice:
// as the line output plays it, and as the DAC gives it, without the
// output's coupling, so that a change of the card's datapath and one of the
// output stage show apart; and the audio of a run driven as the headless
// host drives the machine (its port calls straight to the card) must be the
// line output's. A change that moves a value says so in its commit
// message, with the reason.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "display/navigation.h"
#include "frame/frame.h"
#include "frame/system_checks.h"
#include "platform/host/port_trace.h"
#include "platform/machine/gf1.h"
#include "player/module_data.h"
#include "player/player_state.h"
#include "tests/support/held_hashes.h"
#include "tests/support/program_state.h"
#include "tests/support/test_machine.h"
#include "tests/support/tune_folder.h"

namespace golden_test {
namespace {

namespace fs = std::filesystem;

// The held values. A run prints what it got when they differ.
struct Golden {
  uint64_t port_accesses;
  uint64_t port_hash;
  uint64_t audio_frames;
  uint64_t line_audio_hash;
  uint64_t dac_audio_hash;
};
constexpr Golden golden = {299'804, 0x8779a850dad797dc, 614'404, 0xf4af257f050bd47a,
                           0x24a2636106776d0d};
// The same runs a second at a time (the ports by timer interrupts, 1,000 a
// second; the audio by machine time): a run that moves a value above says
// in which second it first differs.
const std::vector<uint32_t> golden_port_seconds = {
    0xbda28bf1, 0xa85dfd19, 0x8abd95ee, 0xef3ea19a, 0x76c8939c, 0x10a8da5c, 0xee354c6a,
    0x7ed463b6, 0x4860f5da, 0x1aa409b9, 0x9c2719de, 0x84678364, 0xd07880f1, 0xe2816d2a,
    0xda4a5983, 0x4cd8b244, 0xcacaaa31, 0xd1f4500f, 0xc469ae31, 0xd059cb82};
const std::vector<uint32_t> golden_line_seconds = {
    0x46a60650, 0xc16b846f, 0x43cbfb1a, 0x31794460, 0xb3d5178f, 0x779fb839, 0x7c3d9ff8,
    0x909c98c7, 0xd2a7c8b3, 0x2b6a2355, 0x60af9041, 0xed997d01, 0xf4ffb9df, 0x89e39915,
    0x04cbce3a, 0xba336778, 0xbf75977a, 0x34b45e46, 0xf375a6c8, 0x2d97ae68};
const std::vector<uint32_t> golden_dac_seconds = {
    0xc614599c, 0x5dd30682, 0x3b658314, 0xdb64a534, 0x0f82647e, 0x2dad2498, 0x1f449b21,
    0x829439e3, 0x71a889ad, 0x3a8575d6, 0xe10199eb, 0xaaaf9966, 0x17bbfd8f, 0x6f61c134,
    0xd5c3ab73, 0x0975e98d, 0xb2009653, 0x5734f4fd, 0x98bc52b6, 0xce5f2ba4};

// 20 s of retraces at 70.086 Hz; the right button goes down on the contents
// page a few frames before, and the shutdown runs.
constexpr uint64_t right_button_frame = 1395;
constexpr uint64_t last_frame = 1402;

class Fnv1a {
 public:
  void add(uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      hash_ ^= (value >> (8 * i)) & 0xFF;
      hash_ *= 0x100000001b3ULL;
    }
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// The accesses the host's port trace holds: the card's ports, and writes to
// the interrupt controller and the timer.
bool traced(const machine::PortAccess& access) {
  return host::traced_port(access.output ? host::PortDirection::out : host::PortDirection::in,
                           access.port);
}

// A hash for each second of a run, so that a run that moves a golden value
// shows the second it first parts from the held one.
class SecondHashes {
 public:
  // `second` never decreases from one call to the next.
  void add(uint64_t second, uint64_t value, int bytes) {
    if (hashes_.size() <= second) hashes_.resize(second + 1);
    hashes_[second].add(value, bytes);
  }
  // Each second's hash folded to 32 bits.
  std::vector<uint32_t> values() const {
    std::vector<uint32_t> folded;
    for (const Fnv1a& h : hashes_) folded.push_back(test_support::folded_hash(h.value()));
    return folded;
  }

 private:
  std::vector<Fnv1a> hashes_;
};

class AudioHash : public machine::AudioSink {
 public:
  void write(const int16_t* stereo, uint32_t count, uint32_t frame_ticks) override {
    hash.add(frame_ticks, 4);
    for (uint32_t i = 0; i < 2 * count; ++i) hash.add(static_cast<uint16_t>(stereo[i]), 2);
    for (uint32_t f = 0; f < count; ++f, ticks += frame_ticks) {
      const uint64_t second = ticks / machine::ticks_per_second;
      seconds.add(second, static_cast<uint16_t>(stereo[2 * f]), 2);
      seconds.add(second, static_cast<uint16_t>(stereo[2 * f + 1]), 2);
    }
    frames += count;
  }
  Fnv1a hash;
  SecondHashes seconds;  // by machine time
  uint64_t frames = 0;
  uint64_t ticks = 0;
};

struct Outcome {
  std::optional<uint8_t> exit_code;
  uint64_t port_accesses = 0;
  uint64_t port_hash = 0;
  std::vector<uint32_t> port_seconds;  // by timer interrupts, 1,000 a second
  uint64_t audio_frames = 0;
  uint64_t audio_hash = 0;
  std::vector<uint32_t> audio_seconds;
};

// Where `got` first parts from `held`: "" when they agree, otherwise the
// second and the run's hashes to hold instead.
std::string first_difference(const char* what, const std::vector<uint32_t>& got,
                             const std::vector<uint32_t>& held) {
  if (got == held) return "";
  char line[160];
  std::snprintf(line, sizeof line, "%s first differ in second %zu (of %zu here, %zu held)\n", what,
                test_support::first_parting(got, held), got.size(), held.size());
  return std::string(line) + "  this run's seconds: " + test_support::held_list(got) + "\n";
}

// How the machine is driven: with the port trace taken, or as the headless
// host drives it (one thread, no port observer), where the program's port
// calls go straight to the card.
enum class Drive { traced, headless };

Outcome run_magazine(const machine::Gf1Options& card, Drive drive = Drive::traced) {
  test_support::TuneFolder folder("golden");
  folder.copy_tune(DM_MUSIC_MODULE);
  test_support::reset_program_state();
  machine::MachineConfig config;
  config.single_threaded = drive == Drive::headless;
  test_support::TestMachine pc(config);
  pc.record_ports(false);
  pc->plug_card(std::make_unique<machine::Gf1>(card));
  Outcome outcome;
  Fnv1a ports;
  SecondHashes port_seconds;
  if (drive == Drive::traced) {
    pc->set_port_observer([&](const machine::PortAccess& access) {
      if (!traced(access)) return;
      ++outcome.port_accesses;
      const uint64_t second = access.timer_interrupts / 1000;
      for (auto [value, bytes] : {std::pair<uint64_t, int>{access.timer_interrupts, 8},
                                  {access.output ? 1 : 0, 1},
                                  {access.port, 2},
                                  {access.value, 2},
                                  {access.width, 1}}) {
        ports.add(value, bytes);
        port_seconds.add(second, value, bytes);
      }
    });
  } else {
    pc->set_port_observer(nullptr);
  }
  AudioHash audio;
  pc->set_audio_sink(&audio);
  // The pointer wanders over the contents page, then the right button ends
  // the magazine there.
  pc.on_frame([&pc](uint64_t frame) {
    if (frame % 50 == 0) {
      pc->set_mouse_position(static_cast<int>(frame * 7 % 320), static_cast<int>(frame * 3 % 200));
    }
    pc->set_mouse_buttons(frame == right_button_frame ? 2 : 0);
  });
  pc.switch_off_at_frame(last_frame);
  outcome.exit_code = pc.run(frame::start_up);
  pc->set_audio_sink(nullptr);
  outcome.port_hash = ports.value();
  outcome.port_seconds = port_seconds.values();
  outcome.audio_frames = audio.frames;
  outcome.audio_hash = audio.hash.value();
  outcome.audio_seconds = audio.seconds.values();
  return outcome;
}

TEST(GoldenTrace, TheTunePlayedForTwentySeconds) {
  const Outcome line = run_magazine(machine::Gf1Options{});
  const Outcome dac = run_magazine(machine::Gf1Options{.coupled_output = false});
  const Outcome headless = run_magazine(machine::Gf1Options{}, Drive::headless);
  EXPECT_EQ(line.exit_code, std::optional<uint8_t>{0})
      << "the right button on the contents ends the run";
  EXPECT_EQ(dac.port_hash, line.port_hash) << "the output stage does not reach the ports";
  EXPECT_EQ(headless.exit_code, line.exit_code);
  EXPECT_EQ(headless.audio_frames, line.audio_frames);
  EXPECT_EQ(headless.audio_hash, line.audio_hash) << "the straight port path plays the same";
  EXPECT_GT(line.audio_frames, 19u * 30'870);

  const Golden got = {line.port_accesses, line.port_hash, line.audio_frames, line.audio_hash,
                      dac.audio_hash};
  EXPECT_EQ(got.port_accesses, golden.port_accesses);
  EXPECT_EQ(got.port_hash, golden.port_hash);
  EXPECT_EQ(got.audio_frames, golden.audio_frames);
  EXPECT_EQ(got.line_audio_hash, golden.line_audio_hash);
  EXPECT_EQ(got.dac_audio_hash, golden.dac_audio_hash);
  // Where this run parts from the held one.
  const std::string parted =
      first_difference("the port accesses", line.port_seconds, golden_port_seconds) +
      first_difference("the line output's frames", line.audio_seconds, golden_line_seconds) +
      first_difference("the DAC's frames", dac.audio_seconds, golden_dac_seconds);
  if (!parted.empty()) ADD_FAILURE() << parted;
  if (::testing::Test::HasFailure()) {
    std::printf("this run: {%llu, 0x%016llx, %llu, 0x%016llx, 0x%016llx}\n",
                static_cast<unsigned long long>(got.port_accesses),
                static_cast<unsigned long long>(got.port_hash),
                static_cast<unsigned long long>(got.audio_frames),
                static_cast<unsigned long long>(got.line_audio_hash),
                static_cast<unsigned long long>(got.dac_audio_hash));
  }
}

}  // namespace
}  // namespace golden_test
