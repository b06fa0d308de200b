// The window host under Xvfb, running the probe program as a child process.
// Skipped when Xvfb is not installed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "tests/host/child_process.h"
#include "tests/host/host_run_support.h"

namespace host::test {
namespace {

constexpr const char* xvfb_path = "/usr/bin/Xvfb";

// A private X server for the test suite.
class XvfbTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (access(xvfb_path, X_OK) != 0) return;
    server_ = new Child({xvfb_path, "-displayfd", "1", "-screen", "0",
                         "1024x768x24", "-nolisten", "tcp"});
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    for (int i = 0; i < 500 && number.find('\n') == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      number = read_file(server_->out_path());
    }
    if (number.find('\n') != std::string::npos)
      display_ = ":" + number.substr(0, number.find('\n'));
  }
  static void TearDownTestSuite() {
    if (server_ != nullptr) {
      server_->send(SIGTERM);
      server_->wait(5000);
    }
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (access(xvfb_path, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
  }

  std::vector<std::string> environment(const char* audio = "dummy") const {
    return {"DISPLAY=" + display_, std::string("SDL_AUDIODRIVER=") + audio};
  }

  // Sends the window manager's close request to the host's window.
  bool close_window() const {
    Display* x = XOpenDisplay(display_.c_str());
    if (x == nullptr) return false;
    const Window window = find_window(x, DefaultRootWindow(x));
    if (window != 0) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = window;
      event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
      event.xclient.format = 32;
      event.xclient.data.l[0] =
          static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(x, window, False, NoEventMask, &event);
      XFlush(x);
    }
    XCloseDisplay(x);
    return window != 0;
  }

  bool window_exists() const {
    Display* x = XOpenDisplay(display_.c_str());
    if (x == nullptr) return false;
    const bool found = find_window(x, DefaultRootWindow(x)) != 0;
    XCloseDisplay(x);
    return found;
  }

  static Window find_window(Display* x, Window under) {
    char* name = nullptr;
    if (XFetchName(x, under, &name) != 0 && name != nullptr) {
      const bool match = std::string(name) == "TORMIEL";
      XFree(name);
      if (match) return under;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(x, under, &root, &parent, &children, &count) != 0) {
      for (unsigned int i = 0; i < count && found == 0; ++i)
        found = find_window(x, children[i]);
      if (children != nullptr) XFree(children);
    }
    return found;
  }

  bool wait_for_window() const {
    for (int i = 0; i < 500; ++i) {
      if (window_exists()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  static Child* server_;
  static std::string display_;
};

Child* XvfbTest::server_ = nullptr;
std::string XvfbTest::display_;

TEST_F(XvfbTest, WindowShowsTheSameScreenAsTheHeadlessHost) {
  const auto script = scratch("window.mouse");
  write_text(script, "5 move 100 50\n");
  const auto window_png = scratch("window.png"), headless_png = scratch("headless.png");
  const auto report = scratch("window.json");
  const Finished window = run_child(
      {probe_path(), "--frames", "30", "--scale", "2", "--mouse", script.string(),
       "--screenshot", "20:" + window_png.string(), "--report", report.string()},
      20'000, environment());
  ASSERT_EQ(window.status, 0) << window.err;
  const Finished headless = run_child(
      {probe_path(), "--headless", "--frames", "30", "--mouse", script.string(),
       "--screenshot", "20:" + headless_png.string()});
  ASSERT_EQ(headless.status, 0) << headless.err;
  const PngImage a = read_png(window_png.string());
  const PngImage b = read_png(headless_png.string());
  ASSERT_EQ(a.error, "");
  ASSERT_EQ(b.error, "");
  ASSERT_EQ(a.rgb.size(), b.rgb.size());
  // Everything but pixel (1, 0), where the probe shows its timer count, which
  // follows the audio clock in the window.
  size_t differing = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) {
    if (i / 3 != 1 && a.rgb[i] != b.rgb[i]) ++differing;
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(pixel(a, 100, 50), pixel(b, 100, 50));
  // The timer ran on the audio clock: about 1,000 interrupts a second.
  const std::string r = read_file(report.string());
  EXPECT_EQ(report_ended(r), "switched-off");
  EXPECT_GT(*report_number(r, "timer_interrupts"), 150u);
  EXPECT_EQ(window.out, "probe\n\rWroc\x9c" "aw\n\r");
}

TEST_F(XvfbTest, WithoutAnAudioDeviceTheTimerFollowsTheWallClock) {
  const auto report = scratch("silent.json");
  const auto started = std::chrono::steady_clock::now();
  const Finished run = run_child({probe_path(), "--frames", "70", "--report", report.string()},
                                 20'000, environment("no-such-driver"));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("running silent"), std::string::npos);
  const std::string r = read_file(report.string());
  EXPECT_EQ(report_number(r, "frames"), 70u);
  // 70 retraces of the wall clock are one second: about 1,000 interrupts.
  EXPECT_GE(seconds, 0.9);
  EXPECT_NEAR(static_cast<double>(*report_number(r, "timer_interrupts")), 1000.0, 250.0);
}

TEST_F(XvfbTest, ClosingTheWindowSwitchesTheMachineOff) {
  const auto report = scratch("closed.json");
  Child child({probe_path(), "--report", report.string()}, environment());
  ASSERT_TRUE(wait_for_window());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(close_window());
  const Finished run = child.wait(3000);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(report_ended(read_file(report.string())), "switched-off");
}

TEST_F(XvfbTest, SigtermSwitchesTheMachineOff) {
  const auto report = scratch("terminated.json");
  Child child({probe_path(), "--report", report.string()}, environment());
  ASSERT_TRUE(wait_for_window());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  child.send(SIGTERM);
  const Finished run = child.wait(3000);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string r = read_file(report.string());
  EXPECT_EQ(report_ended(r), "switched-off");
  EXPECT_GT(*report_number(r, "frames"), 10u);
}

}  // namespace
}  // namespace host::test
