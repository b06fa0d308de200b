// A real ProTracker module from Debian's tecnoballz-data: its samples must lie
// in card memory byte for byte as the file holds them, each followed by its
// repeated last byte. Skipped when the package is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "player/module_format.h"
#include "player/module_loader.h"
#include "player/player.h"
#include "player/player_state.h"
#include "tests/player/player_fixture.h"
#include "tests/support/debian_modules.h"
#include "tests/support/program_state.h"

namespace {

std::vector<uint8_t> read_host_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// High byte first, as the file stores its counts: bytes 0x01 0x90 read as 400. There is no bounds
// check, so the caller must know that `offset + 1` lies inside the file.
uint16_t word_at(const std::vector<uint8_t>& file, size_t offset) {
  return static_cast<uint16_t>((file[offset] << 8) | file[offset + 1]);
}

class RealModuleTest : public player_test::PlayerFixture {};

TEST_F(RealModuleTest, SamplesLieInCardMemoryAsTheFileHoldsThem) {
  // With an error code passed in, a missing folder gives an empty range instead of an exception,
  // so the test reaches the skip below.
  std::error_code error;
  std::vector<std::filesystem::path> modules;
  for (const auto& entry :
       std::filesystem::directory_iterator(test_support::tecnoballz_modules, error)) {
    if (entry.path().extension() == ".mod") modules.push_back(entry.path());
  }
  if (modules.empty()) {
    GTEST_SKIP() << "tecnoballz-data is not installed";
  }
  // Directory order is unspecified; sorting makes the first and last picks the same on every run.
  // A single installed module is both, and is tested twice.
  std::sort(modules.begin(), modules.end());

  for (const std::filesystem::path& path : {modules.front(), modules.back()}) {
    SCOPED_TRACE(path.filename().string());
    test_support::reset_program_state();
    const std::vector<uint8_t> file = read_host_file(path);
    ASSERT_GT(file.size(), player::header_size);
    ASSERT_TRUE(std::equal(file.begin() + player::signature_offset,
                           file.begin() + player::header_size, "M.K."));
    write_file("REAL.MOD", file);

    player::gus_init();
    stop_port_recording();
    ASSERT_EQ(player::load_module("REAL.MOD").error, player::ModuleError::ok);

    // Where the file keeps each sample, read here independently.
    const size_t patterns = size_t{*std::max_element(file.begin() + player::order_offset_31,
                                                     file.begin() + player::signature_offset)} +
                            1;
    // Sample data starts behind the patterns, whose count is the highest entry in the order table
    // plus one: a highest entry of 9 means 10 patterns.
    size_t file_offset = player::header_size + patterns * player::pattern_size(4);
    uint32_t card_address = 0;
    size_t uploaded = 0;
    for (size_t i = 0; i < player::sample_count_max; ++i) {
      const size_t record = player::sample_record_offset + player::sample_record_size * i;
      const size_t words = word_at(file, record + player::sample_length_field);
      const player::SampleInfo& sample = player::module.sample_table[i];
      // A sample of at most two words counts as empty and takes no card memory, but its bytes
      // still stand in the file, so only the file offset moves on.
      if (words <= 2) {
        EXPECT_EQ(sample.length, 0) << "sample " << i + 1;
        file_offset += words * 2;
        continue;
      }
      const size_t length = words * 2;
      ASSERT_LE(file_offset + length, file.size()) << "sample " << i + 1;
      EXPECT_EQ(sample.length, length) << "sample " << i + 1;
      EXPECT_EQ(sample.dram_address, card_address) << "sample " << i + 1;
      std::vector<uint8_t> expected(
          file.begin() + static_cast<std::ptrdiff_t>(file_offset),
          file.begin() + static_cast<std::ptrdiff_t>(file_offset + length));
      expected.push_back(expected.back());
      EXPECT_EQ(card_bytes(card_address, static_cast<uint32_t>(expected.size())), expected)
          << "sample " << i + 1;
      file_offset += length;
      // The repeated byte takes a place of its own: samples of 100 and 200 bytes lie at 0 and 101,
      // and the next would go to 301.
      card_address += static_cast<uint32_t>(length + 1);
      ++uploaded;
    }
    // Without this, a module with nothing but empty samples would pass with no card byte compared.
    EXPECT_GT(uploaded, 0u);
    EXPECT_EQ(player::module.upload_address, card_address);
    EXPECT_EQ(memory_bytes(player::module.pattern_memory, 0, player::pattern_size(4)),
              std::vector<uint8_t>(file.begin() + player::header_size,
                                   file.begin() + player::header_size + player::pattern_size(4)));
    player::free_module();
  }
}

}  // namespace
