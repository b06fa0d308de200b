// The kit fixture's DISKMAG.EXE and TORMIEL.MO4 in DOSBox: the contents page
// it reveals is the hosted magazine's of the same issue, apart from the two
// cursors (DOSBox's pointer lies wherever the window put it).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/dos/dosbox_session.h"
#include "tests/host/child_process.h"
#include "tests/host/xvfb.h"

namespace {

namespace fs = std::filesystem;

const std::string issue = std::string(DM_KIT_OUT) + "/issue";
constexpr uint32_t cursor_size = 10;
constexpr uint32_t hosted_cursor_x = 10, hosted_cursor_y = 150;

// "" when the pixels that differ, apart from the hosted cursor's box, fit one
// box of the cursor's size; otherwise how they differ.
std::string differences_apart_from_the_cursors(const host::PngImage& a, const host::PngImage& b) {
  if (!a.error.empty() || !b.error.empty()) return a.error + b.error;
  if (a.width != b.width || a.height != b.height) return "the screens differ in size";
  uint32_t left = a.width, right = 0, top = a.height, bottom = 0, count = 0;
  for (uint32_t y = 0; y < a.height; ++y) {
    for (uint32_t x = 0; x < a.width; ++x) {
      const bool in_hosted_cursor = x >= hosted_cursor_x && x < hosted_cursor_x + cursor_size &&
                                    y >= hosted_cursor_y && y < hosted_cursor_y + cursor_size;
      const size_t at = (size_t{y} * a.width + x) * 3;
      if (in_hosted_cursor || std::equal(&a.rgb[at], &a.rgb[at] + 3, &b.rgb[at])) continue;
      ++count;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (count == 0 || (right - left < cursor_size && bottom - top < cursor_size)) return "";
  return std::to_string(count) + " pixels differ, from " + std::to_string(left) + "," +
         std::to_string(top) + " to " + std::to_string(right) + "," + std::to_string(bottom);
}

TEST(IssueKit, TheDosProgramShowsTheFixtureInDosBox) {
  if (!host::test::file_exists(issue + "/dos/DISKMAG.EXE")) {
    GTEST_SKIP() << "no DISKMAG.EXE of the fixture (see " << DM_KIT_OUT << "/build.log)";
  }
  // The hosted magazine of the same issue: contents page 0, the pointer at 10,150.
  const fs::path hosted = fs::path(DM_KIT_OUT) / "dosbox-hosted";
  fs::create_directories(hosted);
  std::ofstream(hosted / "mouse.txt") << "1 move 10 150\n";
  const auto run = host::test::run_child(
      {"/bin/sh", "-c",
       "cd '" + issue + "/hosted' && exec ./diskmag --headless --frames 160 --mouse '" +
           (hosted / "mouse.txt").string() + "' --screenshot 150:'" +
           (hosted / "contents.png").string() + "'"});
  ASSERT_EQ(run.status, 0) << run;
  const host::PngImage expected = host::read_png((hosted / "contents.png").string());
  ASSERT_TRUE(expected.error.empty()) << expected.error;

  host::test::Xvfb xvfb;
  if (const std::string error = xvfb.start(); !error.empty()) {
    GTEST_SKIP() << "no private X server: " << error;
  }
  {
    dos_test::DosBoxSession dosbox(xvfb.display());
    for (const char* name : {"DISKMAG.EXE", "TORMIEL.MO4"}) {
      fs::copy_file(issue + "/dos/" + name, dosbox.drive() / name);
    }
    dosbox.start({}, {"DISKMAG.EXE > OUT.TXT"});
    ASSERT_TRUE(dosbox.wait_for_window("DISKMAG"));
    host::PngImage shown;
    const auto revealed = dosbox.screenshot_until(
        "the fixture's contents page revealed",
        [&](const host::PngImage& shot) {
          return differences_apart_from_the_cursors(shot, expected).empty();
        },
        shown);
    EXPECT_TRUE(revealed) << differences_apart_from_the_cursors(shown, expected);
    EXPECT_TRUE(dosbox.right_click_until_it_ends());
    const auto finished = dosbox.finish();
    EXPECT_EQ(dosbox.error_level(), std::optional<int>(0)) << finished;
  }
  xvfb.stop();
}

}  // namespace
