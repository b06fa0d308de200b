// Screens of the headless host compared by the exact image: a hash of the
// pixels through the palette, against goldens kept here, and a hash of each
// band of 8 rows (a line of text), so that a screen that changed says where.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/host/child_process.h"
#include "tests/host/png_reader.h"
#include "tests/support/held_hashes.h"

namespace {

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const uint8_t b : bytes) {
    hash ^= b;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// One hash for each band of 8 pixel rows, folded to 32 bits.
constexpr size_t band_rows = 8;
std::vector<uint32_t> band_hashes(const host::PngImage& image) {
  std::vector<uint32_t> bands;
  const size_t band_bytes = size_t{image.width} * 3 * band_rows;
  for (size_t at = 0; at < image.rgb.size(); at += band_bytes) {
    const auto end = image.rgb.begin() +
                     static_cast<std::ptrdiff_t>(std::min(at + band_bytes, image.rgb.size()));
    const uint64_t h =
        fnv1a(std::vector<uint8_t>(image.rgb.begin() + static_cast<std::ptrdiff_t>(at), end));
    bands.push_back(test_support::folded_hash(h));
  }
  return bands;
}

// "" when `image`'s bands are the held ones; otherwise the rows where it
// first differs and its bands to hold instead.
std::string where_it_differs(const char* screen, const host::PngImage& image,
                             const std::vector<uint32_t>& held) {
  const std::vector<uint32_t> got = band_hashes(image);
  if (got == held) return "";
  const size_t band = test_support::first_parting(got, held);
  char line[120];
  std::snprintf(line, sizeof line, "%s first differs in rows %zu to %zu\n  its bands: ", screen,
                band * band_rows, band * band_rows + band_rows - 1);
  return std::string(line) + test_support::held_list(got) + "\n";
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
  // or the cursor changes them; a failing run prints the new values and the
  // rows where each screen first differs: check the PNGs by eye before
  // updating.
  constexpr uint64_t contents_golden = 0x82f3b0b928d5e7aaULL;
  constexpr uint64_t article_golden = 0xb2237bfabab75385ULL;
  const std::vector<uint32_t> contents_bands = {
      0x46935602, 0xd3fc6f43, 0xe160f465, 0x3cfcd48b, 0x6d1281b3, 0x5bea2165, 0x583141c9,
      0xb9632f46, 0xe8a5f4d9, 0xe732d139, 0x23c82088, 0xcbb25615, 0xbfdfe371, 0x50a37ca5,
      0x7871b2b8, 0x374e9647, 0x4065845e, 0xabc0c76d, 0x7895c3cc, 0xf8600708, 0x3616a9da,
      0xd23b88d8, 0xbaa11bdd, 0x3419d140, 0xf5d0f23b};
  const std::vector<uint32_t> article_bands = {
      0x46935602, 0xd3fc6f43, 0xe160f465, 0x3cfcd48b, 0x6d1281b3, 0x5bea2165, 0x583141c9,
      0x96f165e8, 0x30fe6ac5, 0x356e9c4f, 0x164bebf5, 0x72707372, 0xdc3593c0, 0xb2c3f380,
      0x5131ef1f, 0x89318a27, 0x528a45d2, 0xa97fe975, 0xc636ce5b, 0x7f14ca06, 0x4b9f6d5c,
      0xb54c90f0, 0xef8293b5, 0xf49a84d8, 0xf8bbc71f};
  EXPECT_EQ(fnv1a(shots.contents.rgb), contents_golden)
      << std::hex << "contents page 0: 0x" << fnv1a(shots.contents.rgb);
  EXPECT_EQ(fnv1a(shots.from_page_0.rgb), article_golden)
      << std::hex << "first page of entry 17: 0x" << fnv1a(shots.from_page_0.rgb);
  const std::string where =
      where_it_differs("contents page 0", shots.contents, contents_bands) +
      where_it_differs("the first page of entry 17", shots.from_page_0, article_bands);
  if (!where.empty()) ADD_FAILURE() << where;
}

}  // namespace
