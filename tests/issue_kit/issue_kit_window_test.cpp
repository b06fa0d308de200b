// The fixture's magazine in a window, on the suite's private X server: the
// window bears the issue's title from its settings.txt, not ours, and
// closing it switches the PC off.
#include <string>

#include <gtest/gtest.h>

#include "tests/host/xvfb.h"

namespace {

using host::test::Child;
using host::test::wait_until;

class IssueKitWindow : public host::test::WithXvfb<> {};

TEST_F(IssueKitWindow, TheWindowBearsTheIssuesTitle) {
  const std::string hosted = std::string(DM_KIT_OUT) + "/issue/hosted";
  Child child({"/bin/sh", "-c", "cd '" + hosted + "' && exec ./diskmag"}, window_environment());
  ASSERT_TRUE(wait_until(child, "a window titled SQUARE",
                         [&] { return host::test::x11_window_exists(display(), "SQUARE"); }));
  EXPECT_FALSE(host::test::x11_window_exists(display(), host::test::window_title));
  ASSERT_TRUE(wait_until(child, "the window closed", [&] {
    return host::test::x11_close_window(display(), "SQUARE") || child.ended();
  }));
  const auto run = child.wait();
  EXPECT_EQ(run.status, 0) << run;
}

}  // namespace
