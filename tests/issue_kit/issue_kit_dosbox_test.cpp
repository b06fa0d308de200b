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

using dos_test::differences_apart_from_the_cursors;

const std::string issue = std::string(DM_KIT_OUT) + "/issue";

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
