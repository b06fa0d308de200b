// A headless run as the hosts' users see it from outside: a click of the
// mouse script whose press and release fall in one frame still reaches the
// program, and the run loads no window or audio library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/child_process.h"
#include "tests/host/host_run_support.h"

namespace host::test {
namespace {

// The probe ends with status 40 + the buttons it read once it sees the right
// button; a press released within the same frame used to cancel out.
TEST(LeanHeadless, AClickWithinOneFrameReachesTheProgram) {
  const auto script = scratch("tap.mouse");
  write_text(script, "5 press right\n5 release right\n");
  const Finished run =
      run_child({probe_path(), "--headless", "--frames", "20", "--mouse", script.string()});
  EXPECT_EQ(run.status, 42) << run.err;
}

// glibc's loader names every object it maps, those opened later by dlopen
// too; none of the window's or the sound's may be among them.
void expect_no_window_libraries(const std::vector<std::string>& command) {
  const Finished run = run_child(command, 60'000, {"LD_DEBUG=files"});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_NE(run.err.find("calling init:"), std::string::npos)
      << "the loader printed nothing; LD_DEBUG is not glibc's here";
  for (const char* library : {"libSDL2", "libasound", "libpulse", "libX11", "libxcb", "libdrm",
                              "libwayland", "libGL", "libdbus"}) {
    EXPECT_EQ(run.err.find(library), std::string::npos) << command[0] << " loaded " << library;
  }
}

TEST(LeanHeadless, LoadsNoWindowOrAudioLibrary) {
  expect_no_window_libraries({probe_path(), "--headless", "--frames", "3"});
  expect_no_window_libraries({DISKMAG_PATH, "--headless", "--frames", "3"});
}

}  // namespace
}  // namespace host::test
