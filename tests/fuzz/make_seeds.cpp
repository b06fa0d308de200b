// Writes the seed inputs that are ours into two folders: small modules made
// with the test suite's module builder, and the magazine's two pictures.
//
//   fuzz_make_seeds <module folder> <picture folder>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/content.h"
#include "platform/far_ptr.h"
#include "tests/player/module_builder.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using player_test::make_cell;
using player_test::ModuleSpec;
using player_test::sample_of;
using player_test::set_cell;

// fclose comes first in the return so that the file is closed after a short write too, and an
// error that shows only when the buffer is flushed still counts as a failure.
bool write(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// Two patterns of notes and effects over `channels` channels.
std::vector<uint8_t> busy_patterns(uint16_t channels) {
  // Two patterns of 64 rows with 4 bytes a cell: 2,048 bytes for 4 channels.
  std::vector<uint8_t> patterns(size_t{2} * 64 * channels * 4);
  const uint16_t periods[] = {856, 428, 214, 113, 320, 160};
  const uint8_t effects[][2] = {{0x0, 0x37}, {0x1, 0x04}, {0x2, 0x04}, {0x3, 0x10}, {0x4, 0x48},
                                {0x5, 0x21}, {0x6, 0x12}, {0x9, 0x08}, {0xA, 0x0F}, {0xC, 0x20},
                                {0xE, 0x93}, {0xE, 0xC2}, {0xE, 0xD1}, {0xE, 0x62}, {0xF, 0x04}};
  size_t n = 0;
  for (size_t pattern = 0; pattern < 2; ++pattern) {
    // n runs on across both patterns, so channels, samples, periods and effects cycle side by
    // side. With 4 channels, n = 5 is row 10, channel 1, sample 1 + 5 % 3 = 3, period 160 and
    // effect 0x5 with 0x21.
    for (size_t row = 0; row < 64; row += 2, ++n) {
      const uint16_t channel = static_cast<uint16_t>(n % channels);
      const auto& effect = effects[n % std::size(effects)];
      set_cell(patterns, channels, pattern, row, channel,
               make_cell(static_cast<uint8_t>(1 + n % 3), periods[n % std::size(periods)],
                         effect[0], effect[1]));
    }
  }
  // A position jump at the end of the second pattern, a pattern break in the first.
  set_cell(patterns, channels, 0, 63, 0, make_cell(0, 0, 0xD, 0x00));
  // Row 62 of this pattern has n = 63, which falls on channel 3 or 7 for 4, 6 or 8 channels, so
  // the jump on channel 0 overwrites no note.
  set_cell(patterns, channels, 1, 62, 0, make_cell(0, 0, 0xB, 0x00));
  return patterns;
}

std::vector<std::pair<std::string, ModuleSpec>> modules() {
  std::vector<std::pair<std::string, ModuleSpec>> out;
  for (const auto& [name, signature, channels] :
       {std::tuple{"mk", "M.K.", 4}, std::tuple{"6chn", "6CHN", 6}, std::tuple{"8chn", "8CHN", 8},
        std::tuple{"15samples", "", 4}}) {
    ModuleSpec spec;
    spec.signature = signature;
    spec.channels = static_cast<uint16_t>(channels);
    spec.song_length = 3;
    spec.orders[0] = 0;
    spec.orders[1] = 1;
    spec.orders[2] = 0;
    spec.patterns = busy_patterns(spec.channels);
    // The patterns name samples 1 to 3, so there must be three.
    spec.samples = {sample_of(200), sample_of(64).loop(16, 32).with_finetune(3),
                    sample_of(30).with_volume(40)};
    if (spec.signature.empty()) {
      spec.samples[1].loop(32, 64);  // bytes in the 15-sample form
    }
    out.emplace_back(name, spec);
  }
  // Left at the builder's defaults, with no samples or patterns filled in here.
  ModuleSpec empty;
  out.emplace_back("no_samples", empty);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <module folder> <picture folder>\n", argv[0]);
    // 2 means wrong usage; the 1 below means a file could not be written.
    return 2;
  }
  const fs::path module_folder = argv[1];
  const fs::path picture_folder = argv[2];
  fs::create_directories(module_folder);
  fs::create_directories(picture_folder);
  bool ok = true;
  for (const auto& [name, spec] : modules()) {
    // write stands to the left of && ok, so one failure does not keep the remaining files from
    // being written. The first name comes out as built_mk.mod.
    ok = write(module_folder / ("built_" + name + ".mod"), player_test::build_module(spec)) && ok;
  }
  // The pictures lie in the constant block, which a machine must hold.
  test_support::TestMachine pc;
  // Copies a picture out of the machine's memory, turning its far address into an index there.
  const auto picture = [&](platform::FarPtr at, uint16_t size) {
    const uint8_t* bytes = pc->memory().data() + platform::linear_address(at);
    return std::vector<uint8_t>(bytes, bytes + size);
  };
  ok = write(picture_folder / "font_sheet.lbm",
             picture(content::font_sheet(), content::font_sheet_size())) &&
       ok;
  ok = write(picture_folder / "background.lbm",
             picture(content::background_picture(), content::background_picture_size())) &&
       ok;
  if (!ok) {
    std::fprintf(stderr, "%s: cannot write the seeds\n", argv[0]);
    return 1;
  }
  return 0;
}
