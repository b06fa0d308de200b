// The real diskmag under faults: no audio device, no display, a module that
// cannot be read, the window closed at awkward moments, SIGTERM at any point.
// Each run must end cleanly (status 0, or the one-line error where the host
// cannot start) and never hang.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

#include "content/content.h"
#include "tests/faults/fault_run.h"
#include "tests/host/host_run_support.h"

namespace faults {
namespace {

using host::test::Child;
using host::test::Finished;
using host::test::read_file;
using host::test::report_ended;
using host::test::report_number;

// Under a sanitizer the magazine runs several times slower.
constexpr int hang_ms = 60'000;

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Right button on the contents, once the first page has been revealed.
const char* const leave_script = "1 move 10 100\n60 press right\n";

// Samples of a 16-bit WAV file after its 44-byte header that are not 0.
size_t loud_samples(const std::string& wav) {
  size_t loud = 0;
  for (size_t i = 44; i + 1 < wav.size(); i += 2)
    if (wav[i] != 0 || wav[i + 1] != 0) ++loud;
  return loud;
}

// --- The module file -------------------------------------------------------

enum class ModuleFault { none, missing, directory, fifo, unreadable, empty };

struct ModuleCase {
  const char* name;
  ModuleFault fault;
};

void PrintTo(const ModuleCase& c, std::ostream* out) { *out << c.name; }

class ModuleFileTest : public FaultTest, public ::testing::WithParamInterface<ModuleCase> {};

TEST_P(ModuleFileTest, TheMagazineRunsSilentAndTheRightButtonLeaves) {
  const ModuleFault fault = GetParam().fault;
  switch (fault) {
    case ModuleFault::none: put_magazine_module(); break;
    case ModuleFault::missing: break;
    case ModuleFault::directory: fs::create_directory(file("tormiel.mo4")); break;
    case ModuleFault::fifo: ASSERT_EQ(mkfifo(file("tormiel.mo4").c_str(), 0644), 0); break;
    case ModuleFault::unreadable:
      if (geteuid() == 0) GTEST_SKIP() << "root reads a file of mode 000";
      put_magazine_module();
      fs::permissions(file("tormiel.mo4"), fs::perms::none);
      break;
    case ModuleFault::empty: write("tormiel.mo4", ""); break;
  }
  write("leave.mouse", leave_script);
  const Finished run = host::test::run_child(
      {DISKMAG_PATH, "--headless", "--mouse", "leave.mouse", "--record-audio", "music.wav",
       "--report", "report.json"},
      hang_ms);
  ASSERT_TRUE(clean_exit(run));
  EXPECT_TRUE(ends_with(run.out, farewell)) << run.out;
  EXPECT_EQ(report_ended(read_file("report.json")), "exit");
  const std::string wav = read_file(file("music.wav"));
  if (fault == ModuleFault::none) {
    EXPECT_GT(loud_samples(wav), 10'000u) << "the real module should be heard";
  } else {
    EXPECT_EQ(loud_samples(wav), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ModuleFileTest,
    ::testing::Values(ModuleCase{"Readable", ModuleFault::none},
                      ModuleCase{"Missing", ModuleFault::missing},
                      ModuleCase{"Directory", ModuleFault::directory},
                      ModuleCase{"Fifo", ModuleFault::fifo},
                      ModuleCase{"ModeNone", ModuleFault::unreadable},
                      ModuleCase{"Empty", ModuleFault::empty}),
    [](const auto& test) { return std::string(test.param.name); });

// --- No display ------------------------------------------------------------

struct DisplayCase {
  const char* name;
  const char* display;  // nullptr: unset
  const char* video_driver;  // nullptr: unset
};

void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.name; }

class NoDisplayTest : public FaultTest, public ::testing::WithParamInterface<DisplayCase> {
 protected:
  void SetUp() override {
    FaultTest::SetUp();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    FaultTest::TearDown();
  }

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_P(NoDisplayTest, OneLineErrorBeforeTheProgramStarts) {
  put_magazine_module();
  std::vector<std::string> environment = {"SDL_AUDIODRIVER=dummy"};
  if (GetParam().display) environment.push_back(std::string("DISPLAY=") + GetParam().display);
  if (GetParam().video_driver)
    environment.push_back(std::string("SDL_VIDEODRIVER=") + GetParam().video_driver);
  const Finished run = host::test::run_child({DISKMAG_PATH, "--report", "report.json"},
                                             host::test::wait_ms, environment);
  ASSERT_FALSE(run.timed_out) << "the host ran without a display";
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.out, "") << "the program started";
  // One line of ours (a system library may add its own complaint before it).
  size_t ours = 0;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("diskmag: ", 0) == 0) ++ours;
  EXPECT_EQ(ours, 1u) << run.err;
  EXPECT_TRUE(ends_with(run.err, "\n")) << run.err;
  EXPECT_FALSE(fs::exists(file("report.json")));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, NoDisplayTest,
    ::testing::Values(DisplayCase{"DisplayUnset", nullptr, nullptr},
                      DisplayCase{"NoServer", ":917", nullptr},
                      DisplayCase{"X11WithoutDisplay", nullptr, "x11"},
                      DisplayCase{"UnknownDriver", nullptr, "no-such-driver"}),
    [](const auto& test) { return std::string(test.param.name); });

// --- The window host: no audio, closed window, SIGTERM ------------------------

TEST_F(WindowFaultTest, WithoutAnAudioDeviceTheMagazineRunsSilentAndLeaves) {
  put_magazine_module();
  write("leave.mouse", "1 move 10 100\n140 press right\n");
  const auto started = std::chrono::steady_clock::now();
  const Finished run = host::test::run_child(
      {DISKMAG_PATH, "--mouse", "leave.mouse", "--report", "report.json"}, hang_ms,
      window_environment("no-such-driver"));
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
  constexpr long long three_samples_in = 1084 + 1024 + 3 * 65'534;
  long long position = -1;
  ASSERT_TRUE(host::test::wait_until(
      child, "the upload three samples in",
      [&] { return (position = open_file_position(child.pid(), file("tormiel.mo4"))) >= three_samples_in; },
      host::test::wait_ms, 0));
  EXPECT_LT(position, 1084 + 1024 + 15 * 65'534) << "the upload went by too fast";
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
    const Finished run = host::test::run_child(
        {DISKMAG_PATH, "--mouse", "session.mouse", "--report", "report.json"}, hang_ms,
        environment);
    EXPECT_TRUE(clean_exit(run));
    EXPECT_EQ(run.err.find("ThreadSanitizer"), std::string::npos) << run.err;
    EXPECT_TRUE(ends_with(run.out, farewell)) << run.out;
    EXPECT_GE(report_number(read_file("report.json"), "frames").value_or(0), 200u);
  }
}

// --- SIGTERM at any point ----------------------------------------------------

struct SigtermCase {
  bool window;
  int delay_ms;  // after the host's handler is in place
};

void PrintTo(const SigtermCase& c, std::ostream* out) {
  *out << (c.window ? "window, " : "headless, ") << c.delay_ms << " ms";
}

class SigtermTest : public WindowFaultTest, public ::testing::WithParamInterface<SigtermCase> {
 protected:
  void SetUp() override {
    if (GetParam().window) {
      WindowFaultTest::SetUp();
    } else {
      FaultTest::SetUp();
    }
  }
};

TEST_P(SigtermTest, CleanExit) {
  put_magazine_module();
  // Around the start the reader goes into an article and turns pages.
  write("read.mouse", "1 move 100 62\n30 press left\n32 release left\n40 move 10 150\n"
                      "42 press left\n90 release left\n");
  std::vector<std::string> arguments = {DISKMAG_PATH, "--mouse", "read.mouse", "--report",
                                        "report.json"};
  if (!GetParam().window) arguments.push_back("--headless");
  Child child(arguments, GetParam().window ? window_environment() : std::vector<std::string>{});
  ASSERT_TRUE(wait_for_stop_handler(child));
  std::this_thread::sleep_for(std::chrono::milliseconds(GetParam().delay_ms));
  child.send(SIGTERM);
  const Finished run = wait_or_describe(child, hang_ms);
  ASSERT_TRUE(clean_exit(run));
  EXPECT_EQ(report_ended(read_file("report.json")), "switched-off");
}

std::vector<SigtermCase> sigterm_cases() {
  std::vector<SigtermCase> cases;
  for (const bool window : {false, true})
    for (const int delay_ms : {0, 1, 3, 10, 30, 80, 200, 450, 900, 1500})
      cases.push_back({window, delay_ms});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Faults, SigtermTest, ::testing::ValuesIn(sigterm_cases()),
                         [](const auto& test) {
                           return std::string(test.param.window ? "Window" : "Headless") +
                                  std::to_string(test.param.delay_ms) + "ms";
                         });

}  // namespace
}  // namespace faults
