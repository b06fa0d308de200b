// The window host under Xvfb, running the probe program as a child process.
// Skipped when Xvfb is not installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/host/window_geometry.h"
#include "tests/host/child_process.h"
#include "tests/host/host_run_support.h"
#include "tests/host/png_reader.h"
#include "tests/host/x11_windows.h"
#include "tests/host/xvfb.h"

namespace host::test {
namespace {

// The window host's tests, each on the suite's private X server.
class XvfbTest : public WithXvfb<> {};

TEST_F(XvfbTest, WindowShowsTheSameScreenAsTheHeadlessHost) {
  const auto script = scratch("window.mouse");
  write_text(script, "5 move 100 50\n");
  const auto window_png = scratch("window.png"), headless_png = scratch("headless.png");
  const auto report = scratch("window.json");
  const Finished window =
      run_child({probe_path(), "--frames", "30", "--scale", "2", "--mouse", script.string(),
                 "--screenshot", "20:" + window_png.string(), "--report", report.string()},
                wait_ms, window_environment());
  ASSERT_EQ(window.status, 0) << window;
  const Finished headless =
      run_child({probe_path(), "--headless", "--frames", "30", "--mouse", script.string(),
                 "--screenshot", "20:" + headless_png.string()});
  ASSERT_EQ(headless.status, 0) << headless;
  const PngImage a = read_png(window_png.string());
  const PngImage b = read_png(headless_png.string());
  ASSERT_EQ(a.error, "");
  ASSERT_EQ(b.error, "");
  ASSERT_EQ(a.rgb.size(), b.rgb.size());
  // Everything but pixels (0, 0) and (1, 0), where the probe shows the
  // retraces and timer interrupts it has seen: in the window they follow the
  // wall clock and the audio clock, and a start-up slower than a frame leaves
  // the program's own count behind the display's.
  for (size_t i = 6; i < a.rgb.size(); ++i) {
    if (a.rgb[i] != b.rgb[i]) {
      ADD_FAILURE() << "pixel " << i / 3 % 320 << "," << i / 3 / 320 << " differs";
    }
  }
  EXPECT_EQ(pixel(a, 100, 50), pixel(b, 100, 50));
  // The timer ran on the audio clock: about 1,000 interrupts a second.
  const std::string r = read_file(report.string());
  EXPECT_EQ(report_ended(r), "switched-off");
  EXPECT_GT(report_number(r, "timer_interrupts").value_or(0), 150u);
  EXPECT_EQ(window.out, headless.out);
}

// The magazine itself: what the window really shows (read back from the X
// server, through the letterbox) is the headless host's screenshot of the
// first contents page.
TEST_F(XvfbTest, WindowShowsTheContentsPageAsTheHeadlessHostDoes) {
  const auto headless_png = scratch("contents.png");
  const Finished headless = run_child({DISKMAG_PATH, "--headless", "--frames", "60", "--screenshot",
                                       "60:" + headless_png.string()});
  ASSERT_EQ(headless.status, 0) << headless;
  const PngImage expected = read_png(headless_png.string());
  ASSERT_EQ(expected.error, "");

  Child window({DISKMAG_PATH, "--scale", "2"}, window_environment());
  ASSERT_TRUE(wait_for_window(window));
  // Start-up and the 17 frames of the reveal take well under a second. The
  // X pointer may rest over the window, so the cursor may stand elsewhere
  // than in the headless run: two 10 x 10 sprites' worth of pixels may differ.
  int differing = -1;
  const auto shows_contents = [&] {
    WindowPixels shown;
    if (!x11_capture_window(display(), window_title, shown)) return false;
    const Rect picture = letterbox(shown.width, shown.height);
    if (picture.width <= 0) return false;
    differing = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const int wx = picture.x + (2 * x + 1) * picture.width / 640;
        const int wy = picture.y + (2 * y + 1) * picture.height / 400;
        const size_t w = (static_cast<size_t>(wy) * shown.width + wx) * 3;
        const size_t e = (static_cast<size_t>(y) * 320 + x) * 3;
        differing += shown.rgb[w] != expected.rgb[e] || shown.rgb[w + 1] != expected.rgb[e + 1] ||
                     shown.rgb[w + 2] != expected.rgb[e + 2];
      }
    }
    return differing <= 200;
  };
  EXPECT_TRUE(
      wait_until(window, "the contents page as headless shows it", shows_contents, wait_ms, 50))
      << "pixels differing at the last look: " << differing;
  EXPECT_TRUE(close_window(window));
  const Finished ended = window.wait();
  EXPECT_EQ(ended.status, 0) << ended;
  EXPECT_EQ(ended.out, headless.out);
}
TEST_F(XvfbTest, WithoutAnAudioDeviceTheTimerFollowsTheWallClock) {
  const auto report = scratch("silent.json");
  const auto started = std::chrono::steady_clock::now();
  const Finished run = run_child({probe_path(), "--frames", "70", "--report", report.string()},
                                 wait_ms, window_environment("no-such-driver"));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_EQ(run.status, 0) << run;
  EXPECT_NE(run.err.find("running silent"), std::string::npos);
  const std::string r = read_file(report.string());
  EXPECT_EQ(report_number(r, "frames"), 70u);
  // 70 retraces of the wall clock are one second: about 1,000 interrupts.
  EXPECT_GE(seconds, 0.9);
  EXPECT_NEAR(static_cast<double>(report_number(r, "timer_interrupts").value_or(0)), 1000.0, 250.0);
}

// Closed or terminated once the probe has shown its first frame (its
// screenshot of frame 1 is there): the machine is switched off either way.
TEST_F(XvfbTest, ClosingTheWindowSwitchesTheMachineOff) {
  const auto report = scratch("closed.json"), first_frame = scratch("closed-1.png");
  Child child(
      {probe_path(), "--report", report.string(), "--screenshot", "1:" + first_frame.string()},
      window_environment());
  ASSERT_TRUE(wait_for_window(child));
  ASSERT_TRUE(wait_until(child, "the first frame", [&] { return file_exists(first_frame); }));
  ASSERT_TRUE(close_window(child));
  const Finished run = child.wait();
  EXPECT_EQ(run.status, 0) << run;
  EXPECT_EQ(report_ended(read_file(report.string())), "switched-off");
}

TEST_F(XvfbTest, SigtermSwitchesTheMachineOff) {
  const auto report = scratch("terminated.json"), first_frame = scratch("terminated-1.png");
  Child child(
      {probe_path(), "--report", report.string(), "--screenshot", "1:" + first_frame.string()},
      window_environment());
  ASSERT_TRUE(wait_for_window(child));
  ASSERT_TRUE(wait_until(child, "the first frame", [&] { return file_exists(first_frame); }));
  child.send(SIGTERM);
  const Finished run = child.wait();
  EXPECT_EQ(run.status, 0) << run;
  const std::string r = read_file(report.string());
  EXPECT_EQ(report_ended(r), "switched-off");
  // The program ran on the display's clock before the signal.
  EXPECT_GT(report_number(r, "frames").value_or(0), 0u) << r;
}

// The screenshot key in a current folder that has gone: the key's failure is
// said in a line and counts as a failed output (status 3), as a failed
// --screenshot does.
TEST_F(XvfbTest, AFailedScreenshotKeyIsAFailedOutput) {
  if (!file_exists(XDOTOOL_PATH)) GTEST_SKIP() << "xdotool is not installed";
  const auto gone = scratch("gone-folder"), first_frame = scratch("key-1.png");
  std::filesystem::create_directories(gone);
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(gone);
  Child child({probe_path(), "--screenshot", "1:" + first_frame.string()}, window_environment());
  std::filesystem::current_path(here);
  std::filesystem::remove(gone);
  ASSERT_TRUE(wait_for_window(child));
  ASSERT_TRUE(wait_until(child, "the first frame", [&] { return file_exists(first_frame); }));
  // The pointer over the window gives it the keyboard (no window manager).
  const Finished key = run_child({XDOTOOL_PATH, "search", "--name", "TORMIEL", "mousemove",
                                  "--window", "%1", "20", "20", "key", "F12"},
                                 wait_ms, {"DISPLAY=" + display()});
  ASSERT_EQ(key.status, 0) << key;
  ASSERT_TRUE(wait_until(child, "the key's failure", [&] {
    return child.err_so_far().find("screenshot key") != std::string::npos;
  }));
  ASSERT_TRUE(close_window(child));
  const Finished run = child.wait();
  EXPECT_EQ(run.status, 3) << run;  // an output failed
  EXPECT_NE(run.err.find("diskmag: screenshot key: cannot create tormiel-001.png: "
                         "No such file or directory; not saved\n"),
            std::string::npos)
      << run;
}

}  // namespace
}  // namespace host::test
