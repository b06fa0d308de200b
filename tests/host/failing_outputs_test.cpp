// Outputs that cannot be written, under the headless host: each failure is
// reported with the system's reason, the run goes on, every file left behind
// is valid and says what it holds, and the run ends with exit status 3. Paths
// that cannot be written at all stop the run before it starts, with status 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/host/child_process.h"
#include "tests/host/host_run_support.h"

namespace host::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int exit_bad_command_line = 2;
constexpr int exit_output_failed = 3;
constexpr uint32_t probe_rate_hz = 30870;

enum class Stdout { null, dev_full, closed_pipe };

// The probe, headless, with its standard output as asked and a file size
// limit (RLIMIT_FSIZE) standing in for a disk that fills up during the run.
Finished run_probe(std::vector<std::string> arguments, Stdout out = Stdout::null,
                   rlim_t file_size_limit = RLIM_INFINITY) {
  arguments.insert(arguments.begin(), {probe_path(), "--headless"});
  const std::string err_path = scratch("child.err").string();
  int pipe_fds[2] = {-1, -1};
  if (out == Stdout::closed_pipe) {
    if (pipe(pipe_fds) != 0) return {};
    close(pipe_fds[0]);  // the reader has gone before the first write
  }
  const pid_t pid = fork();
  if (pid == 0) {
    const int out_fd = out == Stdout::closed_pipe ? pipe_fds[1]
                       : out == Stdout::dev_full  ? open("/dev/full", O_WRONLY)
                                                  : open("/dev/null", O_WRONLY);
    const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    const rlimit limit{file_size_limit, file_size_limit};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pipe_fds[1] >= 0) close(pipe_fds[1]);
  Finished result;
  int status = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.err = read_file(err_path);
  return result;
}

uint32_t le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
                               static_cast<uint8_t>(b[at + 2]) << 16 |
                               static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}

// A WAV file whose header gives exactly the whole frames it holds.
::testing::AssertionResult holds_what_it_says(const std::string& wav) {
  if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0)
    return ::testing::AssertionFailure() << "no WAV header, " << wav.size() << " bytes";
  if (le32(wav, 4) != wav.size() - 8 || le32(wav, 40) != wav.size() - 44 ||
      (wav.size() - 44) % 4 != 0)
    return ::testing::AssertionFailure() << "header: RIFF " << le32(wav, 4) << ", data "
                                         << le32(wav, 40) << "; file " << wav.size() << " bytes";
  return ::testing::AssertionSuccess();
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// One failing output at a time, in a run that the program ends itself (the
// probe's exit code at the right button is 42) and in one switched off by
// --frames: the status is 3 either way, and the good outputs beside the
// failing one are still written whole.
TEST(FailingOutputs, EachIsReportedWithItsReasonAndGivesOneStatus) {
  const auto right_button = scratch("right.mouse");
  write_text(right_button, "20 press right\n");
  const std::vector<std::string> endings[] = {{"--mouse", right_button.string()},
                                              {"--frames", "30"}};
  const auto report = scratch("good.json");
  const auto wav = scratch("good.wav");
  const std::vector<std::string> good_report = {"--report", report.string()};
  const std::vector<std::string> good_wav = {"--record-audio", wav.string()};

  // Without a failure: the program's own code, or 0.
  for (const auto& ending : endings) {
    const Finished run = run_probe(ending);
    EXPECT_EQ(run.status, ending[0] == "--mouse" ? 42 : 0) << run.err;
  }

  struct Case {
    std::vector<std::string> failing;
    Stdout out;
    std::string message;  // its line on stderr, or the start of it
  };
  const std::string no_space = "No space left on device";
  const Case cases[] = {
      {{"--record-audio", "/dev/full"},
       Stdout::null,
       "--record-audio: cannot write /dev/full: " + no_space + "; nothing recorded\n"},
      {{"--screenshot", "2:/dev/full"},
       Stdout::null,
       "--screenshot: cannot write /dev/full: " + no_space + "; not saved\n"},
      {{"--report", "/dev/full"},
       Stdout::null,
       "--report: cannot write /dev/full: " + no_space + "; not saved\n"},
      {{"--trace-ports", "/dev/full"},
       Stdout::null,
       "--trace-ports: cannot write /dev/full: " + no_space + "; "},
      {{}, Stdout::dev_full, "cannot write the console to standard output: " + no_space + "; "},
      {{}, Stdout::closed_pipe, "cannot write the console to standard output: Broken pipe; "},
  };
  for (const Case& c : cases) {
    for (const auto& ending : endings) {
      std::filesystem::remove(report);
      std::filesystem::remove(wav);
      std::vector<std::string> arguments = ending;
      const bool failing_report = !c.failing.empty() && c.failing[0] == "--report";
      const bool failing_wav = !c.failing.empty() && c.failing[0] == "--record-audio";
      if (!failing_report)
        arguments.insert(arguments.end(), good_report.begin(), good_report.end());
      if (!failing_wav) arguments.insert(arguments.end(), good_wav.begin(), good_wav.end());
      arguments.insert(arguments.end(), c.failing.begin(), c.failing.end());
      const Finished run = run_probe(arguments, c.out);
      const std::string what = c.message + " (" + ending[0] + ")";
      EXPECT_EQ(run.signal, 0) << what;
      EXPECT_EQ(run.status, exit_output_failed) << what << "\n" << run.err;
      EXPECT_EQ(occurrences(run.err, "diskmag: " + c.message), 1u) << what << "\n" << run.err;
      if (!failing_report) {
        EXPECT_NE(report_ended(read_file(report.string())), "") << what;
      }
      if (!failing_wav) {
        const std::string recording = read_file(wav.string());
        EXPECT_TRUE(holds_what_it_says(recording)) << what;
        EXPECT_GT(recording.size(), 44u) << what;
      }
    }
  }
}

// The disk fills up during the run: the recording and the trace stop there,
// each reported once with the reason, and the files keep what reached them
// in whole frames and whole lines.
TEST(FailingOutputs, FilesThatRunOutOfSpaceKeepWhatTheyHold) {
  const auto wav = scratch("full.wav");
  const auto trace = scratch("full.trace");
  const auto report = scratch("full.json");
  constexpr rlim_t limit_bytes = 300'007;  // not a whole frame or line
  const Finished run = run_probe({"--frames", "3000", "--record-audio", wav.string(),
                                  "--trace-ports", trace.string(), "--report", report.string()},
                                 Stdout::null, limit_bytes);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, exit_output_failed) << run.err;

  const std::string recording = read_file(wav.string());
  ASSERT_TRUE(holds_what_it_says(recording));
  EXPECT_GT(recording.size(), limit_bytes - 4);
  char holds[32];
  std::snprintf(holds, sizeof holds, "%.2f s",
                static_cast<double>(recording.size() - 44) / 4 / probe_rate_hz);
  EXPECT_EQ(occurrences(run.err, "diskmag: --record-audio: cannot write " + wav.string() +
                                     ": File too large; recording stopped, the file "
                                     "holds the first " +
                                     holds + "\n"),
            1u)
      << run.err;

  const std::string lines = read_file(trace.string());
  ASSERT_FALSE(lines.empty());
  EXPECT_LE(lines.size(), limit_bytes);
  EXPECT_GT(lines.size(), limit_bytes - 40);
  EXPECT_EQ(lines.back(), '\n');
  EXPECT_EQ(occurrences(run.err, "diskmag: --trace-ports: cannot write " + trace.string() +
                                     ": File too large; tracing stopped"),
            1u)
      << run.err;
  EXPECT_EQ(report_ended(read_file(report.string())), "switched-off");
}

// SIGHUP ends a run as SIGTERM does: the recording is finished and valid.
TEST(FailingOutputs, HangUpDuringARecordingFinishesIt) {
  const auto wav = scratch("hangup.wav");
  const auto report = scratch("hangup.json");
  Child child(
      {probe_path(), "--headless", "--record-audio", wav.string(), "--report", report.string()});
  // Under way: the probe has printed what it found and goes on to play.
  ASSERT_TRUE(wait_until(child, "the probe under way", [&] {
    return read_file(child.out_path()).find(" card ed\n\r") != std::string::npos;
  }));
  child.send(SIGHUP);
  const Finished run = child.wait(30'000);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0) << run;
  EXPECT_EQ(report_ended(read_file(report.string())), "switched-off");
  const std::string recording = read_file(wav.string());
  EXPECT_TRUE(holds_what_it_says(recording));
  EXPECT_GT(recording.size(), 44u);
  std::filesystem::remove(wav);
}

// A path that cannot be written stops the run before anything runs, and the
// check leaves no file behind: a new one is not created, an old one keeps
// its contents.
TEST(FailingOutputs, PathsAreCheckedBeforeTheRun) {
  const auto folder = scratch("a-folder");
  std::filesystem::create_directories(folder);
  const auto plain_file = scratch("plain-file");
  write_text(plain_file, "x");
  const auto fresh_png = scratch("fresh.png");
  const auto old_wav = scratch("old.wav");
  const std::string missing = scratch("missing-folder").string();
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{"--report", missing + "/r.json"},
       "--report: cannot write " + missing + "/r.json: the folder " + missing + " does not exist"},
      {{"--screenshot", "5:" + folder.string()},
       "--screenshot: cannot write " + folder.string() + ": it is a folder"},
      {{"--record-audio", plain_file.string() + "/a.wav"},
       "--record-audio: cannot write " + plain_file.string() + "/a.wav: " + plain_file.string() +
           " is not a folder"},
      {{"--trace-ports", missing + "/deeper/t.trace"},
       "--trace-ports: cannot write " + missing + "/deeper/t.trace: the folder " + missing +
           "/deeper does not exist"},
      // Two outputs on one file, however it is spelt, would leave neither whole.
      {{"--trace-ports", old_wav.string()},
       "--record-audio and --trace-ports both write " + old_wav.string() +
           "; give each its own file"},
      {{"--report", (old_wav.parent_path() / "." / old_wav.filename()).string()},
       "--report and --record-audio both write " + old_wav.string() + "; give each its own file"},
      {{"--screenshot", "4:" + (folder / ".." / "fresh.png").string()},
       "--screenshot writes " + (folder / ".." / "fresh.png").string() +
           " twice; give each output its own file"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(fresh_png);
    write_text(old_wav, "keep");
    std::vector<std::string> arguments = {"--frames",       "5",
                                          "--screenshot",   "1:" + fresh_png.string(),
                                          "--record-audio", old_wav.string()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Finished run = run_probe(arguments);
    EXPECT_EQ(run.status, exit_bad_command_line) << c.error;
    EXPECT_EQ(run.err, "diskmag: " + c.error + "\n");
    EXPECT_FALSE(std::filesystem::exists(fresh_png)) << c.error;
    if (c.arguments[0] != "--record-audio") {
      EXPECT_EQ(read_file(old_wav.string()), "keep") << c.error;
    }
  }
  // A device takes any number of outputs.
  const Finished to_null = run_probe({"--frames", "3", "--record-audio", "/dev/null",
                                      "--trace-ports", "/dev/null", "--report", "/dev/null"});
  EXPECT_EQ(to_null.status, 0) << to_null;
  EXPECT_EQ(to_null.err, "");
}

}  // namespace
}  // namespace host::test
