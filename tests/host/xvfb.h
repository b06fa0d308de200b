// A private X server for the window tests: Xvfb on a display number that it
// chose itself (-displayfd), so that tests running side by side and other
// programs on the machine never share one; without server resets (-noreset:
// a reset after the last client leaves closes any client that connects
// meanwhile, which a host starting then sees as no display); and waited for
// until it answers a client before any test starts a window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/host/child_process.h"
#include "tests/host/x11_windows.h"

namespace host::test {

class Xvfb {
 public:
  static bool installed();
  // Starts the server and waits until its display answers; "" or why not.
  std::string start();
  void stop();
  // ":N", for DISPLAY; "" before start().
  const std::string& display() const { return display_; }
  // True while the server runs (a test that fails may say so).
  bool running() const { return server_ != nullptr && !server_->ended(); }

 private:
  std::unique_ptr<Child> server_;
  std::string display_;
};

// The test process's one X server, started for each suite of window tests.
Xvfb& suite_xvfb();
const std::string& suite_xvfb_error();
void start_suite_xvfb();
void stop_suite_xvfb();

// The window host's window, on the suite's server.
inline constexpr const char* window_title = "TORMIEL";
::testing::AssertionResult wait_for_window_of(Child& child);
// Asks the window to close, retried until it is there (or the child ends).
::testing::AssertionResult close_window_of(Child& child);

// A fixture (over `Base`) whose tests run children on the suite's X server.
template <class Base = ::testing::Test>
class WithXvfb : public Base {
 public:
  static void SetUpTestSuite() { start_suite_xvfb(); }
  static void TearDownTestSuite() { stop_suite_xvfb(); }

 protected:
  void SetUp() override {
    if (!Xvfb::installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_EQ(suite_xvfb_error(), "") << "no private X server";
    Base::SetUp();
  }

  static const std::string& display() { return suite_xvfb().display(); }

  // DISPLAY and the audio driver; no leak check under AddressSanitizer in
  // the window children (the system's SDL, D-Bus and Mesa libraries keep
  // blocks to the end).
  static std::vector<std::string> window_environment(const std::string& audio = "dummy") {
    return {"DISPLAY=" + display(), "SDL_AUDIODRIVER=" + audio, "ASAN_OPTIONS=detect_leaks=0"};
  }
  static ::testing::AssertionResult wait_for_window(Child& child) {
    return wait_for_window_of(child);
  }
  static ::testing::AssertionResult close_window(Child& child) { return close_window_of(child); }
};

}  // namespace host::test
