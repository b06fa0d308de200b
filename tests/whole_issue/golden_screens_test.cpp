// Screens of the headless host compared by the exact image: a hash of the
// pixels through the palette, against goldens kept here.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/host/child_process.h"
#include "tests/host/png_reader.h"

namespace {

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const uint8_t b : bytes) {
    hash ^= b;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

struct Shots {
  host::PngImage contents, from_page_0, from_page_1;
};

// Contents page 0 after its reveal; then the article behind entry 17 opened
// from page 0's last line and, after the right button, from the two rows
// above page 1's first line. The pointer rests on the next arrow for each shot.
Shots take_shots() {
  const auto dir =
      std::filesystem::temp_directory_path() / ("diskmag-golden-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string script =
      "1 move 10 150\n"
      "40 move 100 190\n"  // page 0, line 16: entry 17
      "40 press left\n"
      "42 release left\n"
      "70 move 10 150\n"
      "100 press right\n"  // back to contents page 0
      "102 release right\n"
      "130 press left\n"  // next arrow: contents page 1
      "132 release left\n"
      "160 move 100 57\n"  // page 1, the rows above line 0: entry 17
      "160 press left\n"
      "162 release left\n"
      "190 move 10 150\n";
  std::ofstream(dir / "shots.txt") << script;
  const auto run = host::test::run_child(
      {DISKMAG_PATH, "--headless", "--frames", "230", "--mouse", (dir / "shots.txt").string(),
       "--screenshot", "30:" + (dir / "a.png").string(), "--screenshot",
       "95:" + (dir / "b.png").string(), "--screenshot", "225:" + (dir / "c.png").string()});
  EXPECT_EQ(run.status, 0) << run;
  Shots shots{host::read_png((dir / "a.png").string()), host::read_png((dir / "b.png").string()),
              host::read_png((dir / "c.png").string())};
  std::filesystem::remove_all(dir);
  return shots;
}

TEST(GoldenScreens, ContentsAndEntry17FromBothPages) {
  const Shots shots = take_shots();
  ASSERT_TRUE(shots.contents.error.empty()) << shots.contents.error;
  ASSERT_EQ(shots.contents.width, 320u);
  ASSERT_EQ(shots.contents.height, 200u);
  // Entry 17 opens the same article, on the same screen, from both pages.
  EXPECT_EQ(shots.from_page_0.rgb, shots.from_page_1.rgb);
  EXPECT_NE(shots.from_page_0.rgb, shots.contents.rgb);

  // The goldens: a change to the text, the font, the background, the palette
  // or the cursor changes them; print the new values and check the PNGs by
  // eye before updating.
  constexpr uint64_t contents_golden = 0x82f3b0b928d5e7aaULL;
  constexpr uint64_t article_golden = 0xb2237bfabab75385ULL;
  EXPECT_EQ(fnv1a(shots.contents.rgb), contents_golden)
      << std::hex << "contents page 0: 0x" << fnv1a(shots.contents.rgb);
  EXPECT_EQ(fnv1a(shots.from_page_0.rgb), article_golden)
      << std::hex << "first page of entry 17: 0x" << fnv1a(shots.from_page_0.rgb);
}

}  // namespace
