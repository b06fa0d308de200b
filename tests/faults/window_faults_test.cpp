// The real diskmag's window host under faults, on a private X server: no
// audio device, the window closed at awkward moments, SIGTERM at any point,
// its threads under ThreadSanitizer. Each run must end cleanly and never hang.
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <sstream>

#include "content/content.h"
#include "player/module_format.h"
#include "tests/faults/fault_window.h"
#include "tests/host/host_run_support.h"

namespace faults {
namespace {

using host::test::Child;
using host::test::Finished;
using host::test::read_file;
using host::test::report_ended;
using host::test::report_number;

// --- No audio device, the window closed ------------------------------------

TEST_F(WindowFaultTest, WithoutAnAudioDeviceTheMagazineRunsSilentAndLeaves) {
  put_magazine_module();
  write("leave.mouse", "1 move 10 100\n140 press right\n");
  const auto started = std::chrono::steady_clock::now();
  const Finished run =
      host::test::run_child({DISKMAG_PATH, "--mouse", "leave.mouse", "--report", "report.json"},
                            hang_ms, window_environment("no-such-driver"));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_TRUE(clean_exit(run));
  EXPECT_NE(run.err.find("running silent"), std::string::npos) << run.err;
  EXPECT_TRUE(ends_with(run.out, farewell)) << run.out;
  const std::string report = read_file("report.json");
  EXPECT_EQ(report_ended(report), "exit");
  // 140 retraces of the wall clock are two seconds: the timer followed it.
  EXPECT_GE(seconds, 1.9);
  EXPECT_GT(report_number(report, "timer_interrupts").value_or(0), 1'500u);
}

// The entry on the first contents page whose article has the most pages.
int longest_first_page_entry() {
  int best = 1;
  for (int entry = 1; entry <= 17; ++entry) {
    const auto& link = content::contents_links[entry];
    const auto& chosen = content::contents_links[best];
    if (link.first_page != 0 &&
        link.last_page - link.first_page > chosen.last_page - chosen.first_page)
      best = entry;
  }
  return best;
}

TEST_F(WindowFaultTest, ClosedDuringTheModuleUpload) {
  put_big_module();
  Child child({DISKMAG_PATH, "--report", "report.json"}, window_environment());
  ASSERT_TRUE(wait_for_window(child));
  // Three samples in, thirteen more to upload.
  constexpr long long samples_at = player::header_size + player::pattern_size(4);
  constexpr long long three_samples_in = samples_at + 3 * player::sample_length_max;
  long long position = -1;
  ASSERT_TRUE(host::test::wait_until(
      child, "the upload three samples in",
      [&] {
        return (position = open_file_position(child.pid(), file("tormiel.mo4"))) >=
               three_samples_in;
      },
      host::test::wait_ms, 0));
  EXPECT_LT(position, samples_at + 15 * player::sample_length_max) << "the upload went by too fast";
  ASSERT_TRUE(close_window(child));
  const Finished run = wait_or_describe(child, hang_ms);
  ASSERT_TRUE(clean_exit(run));
  const std::string report = read_file("report.json");
  EXPECT_EQ(report_ended(report), "switched-off");
  // The close is seen at the first retrace the program waits for, right
  // after the upload: the player has only just started.
  EXPECT_LT(report_number(report, "timer_interrupts").value_or(9999), 500u) << report;
}

TEST_F(WindowFaultTest, ClosedDuringPageReveals) {
  put_magazine_module();
  const int entry = longest_first_page_entry();
  const auto& link = content::contents_links[entry];
  ASSERT_GT(link.last_page - link.first_page, 3);
  // Into the article, then the next arrow held: a reveal follows a reveal,
  // one every 18 retraces from retrace 42 on.
  std::ostringstream script;
  script << "1 move 10 100\n30 move 100 " << 59 + 8 * (entry - 1) + 3
         << "\n30 press left\n32 release left\n40 move 10 150\n42 press left\n";
  write("reveals.mouse", script.str());
  // Closed once the screenshot of a retrace is there: a third of a reveal
  // apart.
  for (const int frame : {96, 102, 108}) {
    SCOPED_TRACE(frame);
    const std::string shot = "at-" + std::to_string(frame) + ".png";
    Child child({DISKMAG_PATH, "--mouse", "reveals.mouse", "--report", "report.json",
                 "--screenshot", std::to_string(frame) + ":" + shot},
                window_environment());
    ASSERT_TRUE(wait_for_window(child));
    ASSERT_TRUE(host::test::wait_until(child, "retrace " + std::to_string(frame),
                                       [&] { return host::test::file_exists(shot); }));
    ASSERT_TRUE(close_window(child));
    const Finished run = wait_or_describe(child, hang_ms);
    ASSERT_TRUE(clean_exit(run));
    const std::string report = read_file("report.json");
    EXPECT_EQ(report_ended(report), "switched-off");
    // Closed while the pages were turning.
    const uint64_t frames = report_number(report, "frames").value_or(0);
    EXPECT_GE(frames, static_cast<uint64_t>(frame)) << report;
    EXPECT_LT(frames, 42u + 18u * (link.last_page - link.first_page)) << report;
  }
}

// --- The window host's threads under ThreadSanitizer --------------------------

#if defined(__SANITIZE_THREAD__)
constexpr bool thread_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool thread_sanitizer = true;
#else
constexpr bool thread_sanitizer = false;
#endif
#else
constexpr bool thread_sanitizer = false;
#endif

// A reading session: into the longest article, pages turned forward and
// back, then the right button held: back to the contents and out. Buttons are
// held for many retraces, as a slow build polls less often than the display.
// The program thread, the audio device's thread (SDL's dummy driver runs a
// real one) or the timer thread without it, all on one machine.
TEST_F(WindowFaultTest, ThreadsUnderThreadSanitizerReportNothing) {
  if (!thread_sanitizer) GTEST_SKIP() << "needs a -fsanitize=thread build";
  put_magazine_module();
  const int entry = longest_first_page_entry();
  std::ostringstream script;
  script << "1 move 10 100\n30 move 100 " << 59 + 8 * (entry - 1) + 3
         << "\n30 press left\n45 release left\n"
            "50 move 10 150\n52 press left\n120 release left\n"
            "130 move 10 90\n130 press middle\n160 release middle\n"
            "200 press right\n";
  write("session.mouse", script.str());
  for (const char* audio : {"dummy", "no-such-driver"}) {
    SCOPED_TRACE(audio);
    const std::vector<std::string> environment = window_environment(audio);
    const Finished run =
        host::test::run_child({DISKMAG_PATH, "--mouse", "session.mouse", "--report", "report.json"},
                              hang_ms, environment);
    EXPECT_TRUE(clean_exit(run));
    EXPECT_EQ(run.err.find("ThreadSanitizer"), std::string::npos) << run.err;
    EXPECT_TRUE(ends_with(run.out, farewell)) << run.out;
    EXPECT_GE(report_number(read_file("report.json"), "frames").value_or(0), 200u);
  }
}

// --- SIGTERM at any point ----------------------------------------------------

class WindowSigtermTest : public WindowFaultTest, public ::testing::WithParamInterface<int> {};

TEST_P(WindowSigtermTest, CleanExit) {
  expect_clean_exit_on_sigterm(false, window_environment(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Faults, WindowSigtermTest, ::testing::ValuesIn(sigterm_delays_ms),
                         [](const auto& test) { return std::to_string(test.param) + "ms"; });

}  // namespace
}  // namespace faults
