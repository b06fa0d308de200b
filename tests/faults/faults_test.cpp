// The real diskmag under faults that need no X server: a module that cannot
// be read, no display for the window, SIGTERM of a headless run. Each run
// must end cleanly (status 0, or the one-line error where the host cannot
// start) and never hang. The window's faults are in window_faults_test.cpp.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <utility>

#include "tests/faults/fault_run.h"
#include "tests/host/host_run_support.h"

namespace faults {
namespace {

using host::test::Finished;
using host::test::read_file;
using host::test::report_ended;

// Whether this build's diskmag has a window host (SDL2 found).
constexpr bool window_host = DM_FAULTS_WINDOW_HOST;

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

enum class ModuleFault { none, missing, directory, fifo, unreadable, empty, s3m, png };

struct ModuleCase {
  const char* name;
  ModuleFault fault;
};

void PrintTo(const ModuleCase& c, std::ostream* out) { *out << c.name; }

class ModuleFileTest : public FaultTest, public ::testing::WithParamInterface<ModuleCase> {};

TEST_P(ModuleFileTest, TheMagazineRunsSilentAndTheRightButtonLeaves) {
  const ModuleFault fault = GetParam().fault;
  switch (fault) {
    case ModuleFault::none:
      put_magazine_module();
      break;
    case ModuleFault::missing:
      break;
    case ModuleFault::directory:
      fs::create_directory(file("tormiel.mo4"));
      break;
    case ModuleFault::fifo:
      ASSERT_EQ(mkfifo(file("tormiel.mo4").c_str(), 0644), 0);
      break;
    case ModuleFault::unreadable:
      if (geteuid() == 0) GTEST_SKIP() << "root reads a file of mode 000";
      put_magazine_module();
      fs::permissions(file("tormiel.mo4"), fs::perms::none);
      break;
    case ModuleFault::empty:
      write("tormiel.mo4", "");
      break;
    case ModuleFault::s3m:  // another tracker's module, in another case
      write("TORMIEL.MO4", std::string(44, '\0') + "SCRM" + std::string(2000, '\x10'));
      break;
    case ModuleFault::png:
      write("tormiel.mo4", std::string("\x89PNG\r\n\x1A\n") + std::string(3000, 'x'));
      break;
  }
  write("leave.mouse", leave_script);
  const Finished run =
      host::test::run_child({DISKMAG_PATH, "--headless", "--mouse", "leave.mouse", "--record-audio",
                             "music.wav", "--report", "report.json"},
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
  // No tune is no fault; a tune the magazine cannot play is said in one line
  // before the run.
  size_t lines_on_the_tune = 0;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("diskmag: tormiel.mo4: ", 0) == 0 ||
        line.rfind("diskmag: TORMIEL.MO4: ", 0) == 0)
      ++lines_on_the_tune;
  }
  const bool said = fault != ModuleFault::none && fault != ModuleFault::missing;
  EXPECT_EQ(lines_on_the_tune, said ? 1u : 0u) << run.err;
  if (fault == ModuleFault::s3m) {
    EXPECT_NE(run.err.find("an S3M module"), std::string::npos) << run.err;
  }
  if (fault == ModuleFault::png) {
    EXPECT_NE(run.err.find("a PNG picture"), std::string::npos) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, ModuleFileTest,
                         ::testing::Values(ModuleCase{"Readable", ModuleFault::none},
                                           ModuleCase{"Missing", ModuleFault::missing},
                                           ModuleCase{"Directory", ModuleFault::directory},
                                           ModuleCase{"Fifo", ModuleFault::fifo},
                                           ModuleCase{"ModeNone", ModuleFault::unreadable},
                                           ModuleCase{"Empty", ModuleFault::empty},
                                           ModuleCase{"S3mModule", ModuleFault::s3m},
                                           ModuleCase{"PngPicture", ModuleFault::png}),
                         [](const auto& test) { return std::string(test.param.name); });

// --- No display ------------------------------------------------------------

struct DisplayCase {
  const char* name;
  const char* display;       // nullptr: unset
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
  if (!window_host)
    GTEST_SKIP() << "this build has no window host (SDL2 not found or DM_WITH_SDL2=OFF)";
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

INSTANTIATE_TEST_SUITE_P(Faults, NoDisplayTest,
                         ::testing::Values(DisplayCase{"DisplayUnset", nullptr, nullptr},
                                           DisplayCase{"NoServer", ":917", nullptr},
                                           DisplayCase{"X11WithoutDisplay", nullptr, "x11"},
                                           DisplayCase{"UnknownDriver", nullptr, "no-such-driver"}),
                         [](const auto& test) { return std::string(test.param.name); });

// --- SIGTERM of a headless run -----------------------------------------------

class HeadlessSigtermTest : public FaultTest, public ::testing::WithParamInterface<int> {};

TEST_P(HeadlessSigtermTest, CleanExit) { expect_clean_exit_on_sigterm(true, {}, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Faults, HeadlessSigtermTest, ::testing::ValuesIn(sigterm_delays_ms),
                         [](const auto& test) { return std::to_string(test.param) + "ms"; });

}  // namespace
}  // namespace faults
