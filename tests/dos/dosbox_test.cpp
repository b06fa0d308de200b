// DISKMAG.EXE in DOSBox (a PC and a GF1 card that nobody here wrote) against
// the hosted magazine on our own PC: the same console and exit code, the same
// contents page, the same notes at the same times, the same memory.
//
// One DOSBox session serves most tests: MEMPROBE.EXE, then the magazine,
// whose contents page is photographed until it is fully revealed, whose
// tune is captured for a while, and which a right click on the contents
// then ends. The hosted side is one headless run that ends the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "tests/dos/audio_compare.h"
#include "tests/dos/dosbox_session.h"
#include "tests/dos/tune_recordings.h"
#include "tests/host/xvfb.h"

namespace dos_test {
namespace {

namespace fs = std::filesystem;

// The capture: 20 s, compared from 6 s on, past the tune's sparse opening
// (the reveal takes DOSBox about a second).
constexpr double capture_seconds = 20;
constexpr double compared_from_seconds = 6;
// The hosted run: long enough to hold wherever DOSBox's capture starts.
constexpr unsigned hosted_right_click_frame = 90 * 70;
constexpr unsigned hosted_screenshot_frame = 150;

struct Outcome {
  std::string error;  // why the session did not get through
  // DOSBox
  host::test::Finished dosbox;
  std::string console, memory_line;
  std::optional<int> level;
  host::PngImage screen;
  bool screen_matched = false;
  Audio capture;
  // hosted
  std::string hosted_console, hosted_memory_line;
  int hosted_status = -1;
  host::PngImage hosted_screen;
  Audio recording;
  bool same_tune_file = false;
};

std::string copy_programs(const fs::path& drive) {
  for (const auto& [from, name] :
       {std::pair<fs::path, std::string>{fs::path(DOS_PROGRAM_DIR) / "DISKMAG.EXE", "DISKMAG.EXE"},
        {fs::path(DOS_PROGRAM_DIR) / "TORMIEL.MO4", "TORMIEL.MO4"},
        {fs::path(DOS_MEMORY_PROBE), "MEMPROBE.EXE"}}) {
    std::error_code error;
    fs::copy_file(from, drive / name, error);
    if (error) return from.string() + ": " + error.message() + " (build it with ./build.sh dos)";
  }
  return "";
}

host::test::Xvfb* xvfb = nullptr;
Outcome* outcome = nullptr;

void run_hosted_side(Outcome& o, const std::vector<uint8_t>& tune) {
  HostedRun magazine;
  const std::string script = "1 move 10 150\n" + std::to_string(hosted_right_click_frame) +
                             " press right\n" + std::to_string(hosted_right_click_frame + 2) +
                             " release right\n";
  run_hosted(
      {DISKMAG_PATH,
       tune,
       script,
       {"--frames", std::to_string(hosted_right_click_frame + 100), "--screenshot",
        std::to_string(hosted_screenshot_frame) + ":@contents.png", "--record-audio", "@tune.wav"}},
      magazine);
  o.hosted_status = magazine.finished.status;
  o.hosted_console = magazine.finished.out;
  o.hosted_screen = host::read_png(magazine.folder + "/contents.png");
  const std::string error = read_wav(magazine.folder + "/tune.wav", o.recording);
  if (!error.empty()) o.error = error;
  HostedRun probe;
  run_hosted({MEMORY_PROBE_PATH, {}, "", {"--frames", "10"}}, probe);
  o.hosted_memory_line = probe.finished.out;
}

void run_dosbox_side(Outcome& o, const std::string& display) {
  DosBoxSession dosbox(display);
  if (o.error = copy_programs(dosbox.drive()); !o.error.empty()) return;
  o.same_tune_file =
      read_bytes((dosbox.drive() / "TORMIEL.MO4").string()) == read_bytes(DM_MUSIC_MODULE);
  dosbox.start({}, {"MEMPROBE.EXE > MEM.TXT", "DISKMAG.EXE > OUT.TXT"});
  auto step = dosbox.wait_for_window("DISKMAG");
  // The contents page revealed: photographed until it is the hosted one.
  if (step) {
    step = dosbox.screenshot_until(
        "the contents page revealed",
        [&](const host::PngImage& shot) {
          return differences_apart_from_the_cursors(shot, o.hosted_screen).empty();
        },
        o.screen);
    o.screen_matched = step;
    if (!step && o.screen.error.empty()) {
      step << "; the last one: " << differences_apart_from_the_cursors(o.screen, o.hosted_screen);
    }
  }
  if (step) step = dosbox.capture_audio(capture_seconds, o.capture);
  if (step) step = dosbox.right_click_until_it_ends();
  if (!step) o.error = step.message();
  o.dosbox = dosbox.finish();
  o.console = dosbox.drive_file("OUT.TXT");
  o.memory_line = dosbox.drive_file("MEM.TXT");
  o.level = dosbox.error_level();
}

class DosBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb = new host::test::Xvfb;
    outcome = new Outcome;
    run_hosted_side(*outcome, read_bytes(DM_MUSIC_MODULE));
    if (const std::string error = xvfb->start(); !error.empty()) {
      outcome->error = "no private X server: " + error;
      return;
    }
    run_dosbox_side(*outcome, xvfb->display());
  }
  static void TearDownTestSuite() {
    xvfb->stop();
    delete xvfb;
    delete outcome;
  }
  void SetUp() override { ASSERT_EQ(outcome->error, "") << "DOSBox: " << outcome->dosbox; }
};

TEST_F(DosBoxTest, ARightClickOnTheContentsEndsItWithTheSameConsoleAndErrorLevelZero) {
  EXPECT_EQ(outcome->hosted_status, 0);
  ASSERT_NE(outcome->hosted_console, "");
  EXPECT_EQ(outcome->console, outcome->hosted_console);
  EXPECT_EQ(outcome->level, std::optional<int>(0)) << "LEVEL.TXT: " << outcome->dosbox;
  EXPECT_EQ(outcome->dosbox.status, 0) << outcome->dosbox;
}

TEST_F(DosBoxTest, TheRevealedContentsPageIsTheHostedOneApartFromTheCursor) {
  ASSERT_TRUE(outcome->hosted_screen.error.empty()) << outcome->hosted_screen.error;
  EXPECT_TRUE(outcome->screen_matched);
  EXPECT_EQ(differences_apart_from_the_cursors(outcome->screen, outcome->hosted_screen), "");
}

TEST_F(DosBoxTest, TheTunePlaysTheSameNotesAtTheSameTimes) {
  ASSERT_TRUE(outcome->same_tune_file) << "TORMIEL.MO4 is not the hosted build's tune";
  ASSERT_GE(outcome->capture.seconds(), capture_seconds);
  const TuneComparison result = compare_tunes(
      slice(outcome->capture, compared_from_seconds, capture_seconds), outcome->recording);
  EXPECT_TRUE(result.same) << result.report;
  std::printf("DOSBox's capture against the hosted recording:\n%s", result.report.c_str());
}

// DOS gives the program the same memory on both PCs: the same PSP, the
// same block and top of memory, the same free memory after the magazine's
// shrink.
TEST_F(DosBoxTest, TheSameMemoryAsTheHostedPc) {
  ASSERT_NE(outcome->hosted_memory_line, "");
  EXPECT_EQ(outcome->memory_line, outcome->hosted_memory_line);
}

// A machine without VGA: the checks' failure on the console, error level 255.
TEST(DosBoxWithoutVga, TheFailedCheckAndErrorLevel255) {
  HostedRun hosted;
  run_hosted({DISKMAG_PATH, read_bytes(DM_MUSIC_MODULE), "", {"--no-vga", "--frames", "100"}},
             hosted);
  ASSERT_EQ(hosted.finished.status, 255) << hosted.finished;
  host::test::Xvfb x;
  const std::string error = x.start();
  ASSERT_EQ(error, "");
  DosBoxSession dosbox(x.display());
  ASSERT_EQ(copy_programs(dosbox.drive()), "");
  DosBoxMachine cga;
  cga.machine = "cga";
  dosbox.start(cga, {"DISKMAG.EXE > OUT.TXT"});
  const host::test::Finished ended = dosbox.finish();
  EXPECT_EQ(ended.status, 0) << ended;
  EXPECT_EQ(dosbox.drive_file("OUT.TXT"), hosted.finished.out);
  EXPECT_EQ(dosbox.error_level(), std::optional<int>(255));
  x.stop();
}

}  // namespace
}  // namespace dos_test
