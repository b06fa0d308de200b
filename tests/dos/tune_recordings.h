// The hosted magazine run headless in a folder of its own, with a module of
// the test's choosing as its tune; and damaged copies of the tune (a tempo
// changed, one channel's notes taken out) for the audio comparison's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/host/child_process.h"

namespace dos_test {

inline constexpr double retraces_per_second = 70.086;

struct HostedRun {
  host::test::Finished finished;  // its console is finished.out
  std::string folder;             // where its outputs are (removed with it)
  ~HostedRun();
};

// Runs `program` (the magazine, or a probe) headless in a new folder holding
// `module` as tormiel.mo4 (none if empty) and a mouse script; an argument
// names a file of the folder as "@NAME" ("150:@shot.png").
struct HostedRequest {
  std::string program;
  std::vector<uint8_t> module;
  std::string mouse_script;
  std::vector<std::string> arguments;
};
void run_hosted(const HostedRequest& request, HostedRun& run);

std::vector<uint8_t> read_bytes(const std::string& path);

// The tune with the tempo its first row sets (its only tempo command) set to
// `tempo` instead.
std::vector<uint8_t> with_tempo(std::vector<uint8_t> module, uint8_t tempo);
uint8_t first_tempo(const std::vector<uint8_t>& module);
// The tune with every note and effect of `channel` taken out, the commands
// that steer the song (position jump, pattern break, speed) kept.
std::vector<uint8_t> without_channel(std::vector<uint8_t> module, int channel);

}  // namespace dos_test
