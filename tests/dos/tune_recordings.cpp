/*
 * Edits copies of a module's bytes through cell offsets, and runs a program as a child process in
 * a throwaway folder. with_tempo and without_channel take their module by value, find cells by
 * arithmetic and hand back the changed copy. run_hosted fills a HostedRun whose destructor deletes
 * the folder, so outputs must be read while that object lives.
 */
#include "tests/dos/tune_recordings.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "player/module_format.h"

namespace dos_test {
namespace {

namespace fs = std::filesystem;

// Our tune is a ProTracker "M.K." module: 4 channels.
constexpr size_t orders_at = player::order_offset_31;
constexpr size_t patterns_at = player::header_size;
constexpr size_t channels = 4;
constexpr size_t cell_bytes = player::bytes_per_cell;
constexpr size_t pattern_bytes = player::pattern_size(channels);
constexpr uint8_t effect_jump = 0xB, effect_break = 0xD, effect_speed = 0xF;

size_t pattern_count(const std::vector<uint8_t>& module) {
  uint8_t highest = 0;
  for (size_t i = 0; i < player::order_count; ++i)
    highest = std::max(highest, module.at(orders_at + i));
  // Patterns count from 0, so a highest order entry of 5 means 6 patterns. The song's length isn't
  // consulted.
  return size_t{highest} + 1;
}

size_t cell_at(size_t pattern, size_t row, size_t channel) {
  // Cells lie row by row: row 2, channel 1 starts (2 * 4 + 1) * 4 = 36 bytes into its pattern.
  return patterns_at + pattern * pattern_bytes + (row * channels + channel) * cell_bytes;
}

player::Cell cell(const std::vector<uint8_t>& module, size_t at) {
  return player::decode_cell(module.at(at), module.at(at + 1), module.at(at + 2),
                             module.at(at + 3));
}

void put_cell(std::vector<uint8_t>& module, size_t at, const player::Cell& c) {
  const player::CellBytes bytes = player::encode_cell(c);
  std::copy_n(bytes.bytes, cell_bytes, module.begin() + static_cast<std::ptrdiff_t>(at));
}

// The cell of the first pattern's first row that sets the tempo (Fxx, xx >= 20h).
size_t first_tempo_cell(const std::vector<uint8_t>& module) {
  // The song starts with the pattern its first order names, which need not be pattern 0.
  const size_t first = module.at(orders_at);
  for (size_t channel = 0; channel < channels; ++channel) {
    const size_t at = cell_at(first, 0, channel);
    const player::Cell c = cell(module, at);
    if (c.effect == effect_speed && c.param >= 0x20) return at;
  }
  throw std::runtime_error("the tune's first row sets no tempo");
}

}  // namespace

HostedRun::~HostedRun() {
  // Still empty if run_hosted never got as far as making the folder.
  if (folder.empty()) return;
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

void run_hosted(const HostedRequest& request, HostedRun& run) {
  static int runs = 0;
  const fs::path folder = fs::temp_directory_path() / ("diskmag-dos-" + std::to_string(::getpid()) +
                                                       "-" + std::to_string(++runs));
  fs::create_directories(folder);
  // Set before anything is written, so the folder is removed even if a later step throws.
  run.folder = folder.string();
  if (!request.module.empty()) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // child starts.
    std::ofstream(folder / "tormiel.mo4", std::ios::binary)
        .write(reinterpret_cast<const char*>(request.module.data()),
               static_cast<std::streamsize>(request.module.size()));
  }
  std::vector<std::string> arguments{request.program, "--headless"};
  if (!request.mouse_script.empty()) {
    std::ofstream(folder / "mouse.txt") << request.mouse_script;
    arguments.insert(arguments.end(), {"--mouse", (folder / "mouse.txt").string()});
  }
  for (std::string argument : request.arguments) {
    const size_t at = argument.find('@');
    // Only the first @ is replaced: "150:@shot.png" becomes "150:", the folder, then "/shot.png".
    if (at != std::string::npos) argument.replace(at, 1, folder.string() + "/");
    arguments.push_back(argument);
  }
  // The magazine looks for its tune in the current folder.
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  run.finished = host::test::run_child(arguments);
  fs::current_path(previous);
}

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, not an error.
  return {std::istreambuf_iterator<char>(in), {}};
}

uint8_t first_tempo(const std::vector<uint8_t>& module) {
  return module.at(first_tempo_cell(module) + 3);
}

std::vector<uint8_t> with_tempo(std::vector<uint8_t> module, uint8_t tempo) {
  // The param is a cell's fourth byte. Keep `tempo` at 20h or more: a lower value is a speed, and
  // first_tempo would no longer find it.
  module.at(first_tempo_cell(module) + 3) = tempo;
  return module;
}

// `channel` must be 0 to 3; 4 would address channel 0 of the next row.
std::vector<uint8_t> without_channel(std::vector<uint8_t> module, int channel) {
  const size_t patterns = pattern_count(module);
  for (size_t pattern = 0; pattern < patterns; ++pattern) {
    for (size_t row = 0; row < player::rows_per_pattern; ++row) {
      const size_t at = cell_at(pattern, row, static_cast<size_t>(channel));
      const player::Cell c = cell(module, at);
      // Effect F is kept whatever its param, so tempo commands stay along with speeds.
      const bool steers =
          c.effect == effect_jump || c.effect == effect_break || c.effect == effect_speed;
      // Only the song's course stays: no note, no sample, no other effect.
      put_cell(module, at, steers ? player::Cell{0, 0, c.effect, c.param} : player::Cell{});
    }
  }
  return module;
}

}  // namespace dos_test
