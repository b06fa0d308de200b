// The window host under Xvfb, running the probe program as a child process.
// Skipped when Xvfb is not installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "platform/host/window_geometry.h"
#include "tests/host/child_process.h"
#include "tests/host/host_run_support.h"
#include "tests/host/png_reader.h"
#include "tests/host/x11_windows.h"
#include "tests/host/xvfb.h"

namespace host::test {
namespace {

// The window's host class, with what the window shows (read back from the X
// server, through the letterbox) against a headless screenshot.
class XvfbTest : public WithXvfb<> {
 protected:
  // Pixels of the picture that differ from `expected`; -1: no window to read.
  static int differing_pixels(const PngImage& expected) {
    WindowPixels shown;
    if (!x11_capture_window(display(), window_title, shown)) return -1;
    const Rect picture = letterbox(shown.width, shown.height);
    if (picture.width <= 0) return -1;
    int differing = 0;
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
    return differing;
  }
  // The X pointer may rest over the window, so the cursor may stand elsewhere
  // than in the headless run: two 10 x 10 sprites' worth of pixels may differ.
  static ::testing::AssertionResult wait_until_shown(Child& window, const PngImage& expected,
                                                     const std::string& what) {
    int differing = -1;
    const bool shown = wait_until(
        window, what,
        [&] {
          differing = differing_pixels(expected);
          return differing >= 0 && differing <= 200;
        },
        wait_ms, 50);
    if (shown) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixels differing at the last look: " << differing;
  }
};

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
  // Start-up and the 17 frames of the reveal take well under a second.
  EXPECT_TRUE(wait_until_shown(window, expected, "the contents page as headless shows it"));
  EXPECT_TRUE(close_window(window));
  const Finished ended = window.wait();
  EXPECT_EQ(ended.status, 0) << ended;
  EXPECT_EQ(ended.out, headless.out);
}
// The window's keys click the emulated mouse: Right the lower arrow (contents
// page 1), PageUp the upper one (page 0 again), Escape the right button,
// which on the contents ends the magazine. The cursor is back where it was
// after each.
TEST_F(XvfbTest, KeysTurnThePagesAndEscapeEndsTheMagazine) {
  const auto script = scratch("keys.mouse");
  write_text(script, "45 move 11 154\n46 press left\n48 release left\n49 move 165 120\n");
  const auto page_0 = scratch("keys-0.png"), page_1 = scratch("keys-1.png");
  const Finished headless = run_child({DISKMAG_PATH, "--headless", "--frames", "100", "--mouse",
                                       script.string(), "--screenshot", "44:" + page_0.string(),
                                       "--screenshot", "100:" + page_1.string()});
  ASSERT_EQ(headless.status, 0) << headless;
  const PngImage contents_0 = read_png(page_0.string()), contents_1 = read_png(page_1.string());
  ASSERT_EQ(contents_0.error, "");
  ASSERT_EQ(contents_1.error, "");

  const auto report = scratch("keys.json");
  Child window({DISKMAG_PATH, "--scale", "2", "--report", report.string()}, window_environment());
  ASSERT_TRUE(wait_for_window(window));
  ASSERT_TRUE(wait_until_shown(window, contents_0, "contents page 0"));
  const auto press = [&](const char* key) {
    return wait_until(
        window, std::string("the key ") + key,
        [&] { return x11_press_key(display(), window_title, key); }, wait_ms, 20);
  };
  ASSERT_TRUE(press("Right"));
  ASSERT_TRUE(wait_until_shown(window, contents_1, "contents page 1 after Right"));
  ASSERT_TRUE(press("Prior"));  // PageUp
  ASSERT_TRUE(wait_until_shown(window, contents_0, "contents page 0 after PageUp"));
  ASSERT_TRUE(press("Escape"));
  const Finished ended = window.wait();
  EXPECT_EQ(ended.status, 0) << ended;
  EXPECT_EQ(report_ended(read_file(report.string())), "exit") << ended;
  // The start-up's lines, then the farewell.
  EXPECT_EQ(ended.out.substr(0, headless.out.size()), headless.out);
  EXPECT_NE(ended.out.find("BRENVOLT rules", headless.out.size()), std::string::npos) << ended;
}

// The copy key (Ctrl+C) puts the text of the page on show on the X
// clipboard: the page --page opened, as headless writes it.
TEST_F(XvfbTest, CopyKeyPutsTheShownPagesTextOnTheClipboard) {
  const auto pages = scratch("copy-pages.txt");
  const Finished headless = run_child({DISKMAG_PATH, "--headless", "--frames", "200", "--page",
                                       "12", "--page-text", pages.string()});
  ASSERT_EQ(headless.status, 0) << headless;
  const std::vector<PageRecord> records = page_records(read_file(pages.string()));
  ASSERT_FALSE(records.empty());
  ASSERT_EQ(records.back().page, 12);
  const std::string expected = records.back().words;

  Child window({DISKMAG_PATH, "--scale", "1", "--page", "12"}, window_environment());
  ASSERT_TRUE(wait_for_window(window));
  std::string copied;
  const auto copies = [&] {
    return x11_press_key(display(), window_title, "c", "Control_L") &&
           x11_clipboard_text(display(), copied) && copied == expected;
  };
  EXPECT_TRUE(wait_until(window, "the page's text on the clipboard", copies, wait_ms, 200))
      << "last copied:\n"
      << copied << "\nexpected:\n"
      << expected;
  EXPECT_TRUE(close_window(window));
  const Finished ended = window.wait();
  EXPECT_EQ(ended.status, 0) << ended;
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

// A scale larger than the desktop (the private server's 1024 x 768) opens
// the largest window that fits, and says so.
TEST_F(XvfbTest, AScaleLargerThanTheDesktopIsCappedToIt) {
  const Finished run =
      run_child({probe_path(), "--frames", "3", "--scale", "16"}, wait_ms, window_environment());
  ASSERT_EQ(run.status, 0) << run;
  EXPECT_NE(
      run.err.find("diskmag: --scale 16 is larger than the desktop; the window opens at scale 3\n"),
      std::string::npos)
      << run;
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
