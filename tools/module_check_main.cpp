// dm_module_check: checks that the player can play a module and copies it
// to where the magazine looks for it.
//
//   dm_module_check MODULE OUT
//
// A problem is one line, "MODULE: what" (with the byte or the sample), and
// exit code 1; OUT is not written then. Effects the player ignores or plays
// otherwise are one warning line, "MODULE: warning: ...", and the module is
// copied.
#include <cstdio>
#include <string>

#include "tools/cpp_array.h"
#include "tools/module_check.h"
#include "tools/module_effects.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MODULE OUT\n", argv[0]);
    return 2;
  }
  std::string bytes;
  if (!tools::read_file_reporting(argv[1], bytes)) return 1;
  const std::vector<uint8_t> file(bytes.begin(), bytes.end());
  tools::ModuleSummary summary;
  std::string error;
  if (!tools::check_module(file, summary, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (const std::string warning = tools::effects_warning(file, summary);
      !warning.empty()) {
    std::fprintf(stderr, "%s: warning: %s\n", argv[1], warning.c_str());
  }
  if (!tools::write_file(argv[2], bytes)) return 1;
  std::printf(
      "module: %d channels, %d samples, %d patterns, %d positions, "
      "%u bytes of card memory\n",
      summary.channels, summary.samples, summary.patterns, summary.song_length,
      summary.card_bytes);
  return 0;
}
