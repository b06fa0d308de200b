/*
 * Gives each test a scratch folder as its working directory, fills it with modules and scripts,
 * and watches the child from outside through /proc. expect_clean_exit_on_sigterm ties the parts
 * together: it starts the child, waits until the kernel lists its SIGTERM handler, sends the
 * signal after a delay, and lets wait_or_describe and clean_exit judge the end. The helpers that
 * write files need SetUp to have run, as it sets the folder they write to.
 */
#include "tests/faults/fault_run.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/host/host_run_support.h"

namespace faults {
namespace {

// High byte first, as module files store their words: 32767 becomes 7F FF.
void put16(std::string& out, uint16_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value & 0xFF);
}

}  // namespace

void FaultTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  // Parameterised tests have slashes in their names, which would make nested folders.
  for (char& c : name)
    if (c == '/') c = '-';
  dir_ = fs::path(::testing::TempDir()) / ("diskmag-faults-" + std::to_string(getpid())) / name;
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  old_dir_ = fs::current_path();
  fs::current_path(dir_);
}

void FaultTest::TearDown() {
  if (old_dir_.empty()) return;  // skipped before SetUp
  // Leave the folder before deleting it, or the process would be left in a working directory that
  // is gone.
  fs::current_path(old_dir_);
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

void FaultTest::put_magazine_module() const {
  fs::copy_file(DM_FAULTS_MODULE, file("tormiel.mo4"), fs::copy_options::overwrite_existing);
}

void FaultTest::put_big_module() const {
  std::string m = "BIG";
  m.resize(20, '\0');
  for (int s = 0; s < 31; ++s) {
    std::string name = "wave";
    name.resize(22, '\0');
    m += name;
    // 32767 words are 65534 bytes, the size of `wave` below; the two must agree. All 31 samples
    // together take 2,031,554 bytes.
    put16(m, 32767);  // length in words
    m += '\0';        // finetune
    m += '\x40';      // volume
    put16(m, 0);      // repeat start
    put16(m, 32767);  // repeat length: loops over the whole sample
  }
  m += '\x01';  // one order
  m += '\x7F';
  // Every order entry is 0, so the single pattern is the only one named.
  m += std::string(128, '\0');
  m += "M.K.";
  // One pattern: a note on every channel every fourth row.
  for (int row = 0; row < 64; ++row) {
    for (int channel = 0; channel < 4; ++channel) {
      // Each sounded row takes the next four samples: row 0 plays 1 to 4, row 4 plays 5 to 8. Row
      // 28 plays 29, 30, 31 and then 1 again, so every sample is used.
      const int sample = (row / 4 * 4 + channel) % 31 + 1;
      const int period = 428;
      if (row % 4 == 0) {
        // The sample number is split over two bytes, around the period. Sample 17 (11h) with
        // period 428 (1ACh) gives 11 AC 10 00.
        m += static_cast<char>((sample & 0xF0) | (period >> 8));
        m += static_cast<char>(period & 0xFF);
        m += static_cast<char>((sample & 0x0F) << 4);
        m += '\0';
      } else {
        m += std::string(4, '\0');
      }
    }
  }
  std::string wave(65534, '\0');
  // The amplitude of 100 stays within a signed byte.
  for (size_t i = 0; i < wave.size(); ++i)
    wave[i] = static_cast<char>(static_cast<int>(100 * std::sin(0.1 * static_cast<double>(i))));
  for (int s = 0; s < 31; ++s) m += wave;
  write("tormiel.mo4", m);
}

void FaultTest::write(const std::string& name, const std::string& text) const {
  std::ofstream(file(name), std::ios::binary) << text;
}

void FaultTest::expect_clean_exit_on_sigterm(bool headless,
                                             const std::vector<std::string>& environment,
                                             int delay_ms) const {
  put_magazine_module();
  // Around the start the reader goes into an article and turns pages.
  write("read.mouse",
        "1 move 100 62\n30 press left\n32 release left\n40 move 10 150\n"
        "42 press left\n90 release left\n");
  std::vector<std::string> arguments = {DISKMAG_PATH, "--mouse", "read.mouse", "--report",
                                        "report.json"};
  if (headless) arguments.push_back("--headless");
  host::test::Child child(arguments, environment);
  // Before the handler is in place SIGTERM would simply kill the process, and clean_exit would
  // report the signal.
  ASSERT_TRUE(wait_for_stop_handler(child));
  std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
  child.send(SIGTERM);
  const host::test::Finished run = wait_or_describe(child, hang_ms);
  ASSERT_TRUE(clean_exit(run));
  // A run the reader leaves reports "exit" instead, so this shows that the signal ended it.
  EXPECT_EQ(host::test::report_ended(host::test::read_file("report.json")), "switched-off");
}

// The size is compared first because the unsigned subtraction would wrap for a text shorter than
// `tail`.
bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

::testing::AssertionResult wait_for_stop_handler(host::test::Child& child) {
  const std::string status_path = "/proc/" + std::to_string(child.pid()) + "/status";
  return host::test::wait_until(
      child, "the SIGTERM handler",
      [&] {
        std::istringstream status(host::test::read_file(status_path));
        std::string line;
        while (std::getline(status, line)) {
          if (line.rfind("SigCgt:", 0) != 0) continue;
          // SigCgt is a hexadecimal mask with signal n at bit n - 1: SIGTERM, 15, is bit 14, or
          // 4000h.
          const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
          return (caught & (1ull << (SIGTERM - 1))) != 0;
        }
        return false;
      },
      host::test::wait_ms, 0);
}

// Looks for the descriptor whose link in /proc leads to `path`, then reads its offset from fdinfo.
// That offset is the kernel's, so with buffered reading it may be ahead of what the program has
// used.
long long open_file_position(pid_t pid, const fs::path& path) {
  const fs::path proc = "/proc/" + std::to_string(pid);
  std::error_code error;
  // The links hold absolute, resolved paths, so a relative `path` has to be resolved before
  // comparing.
  const fs::path wanted = fs::canonical(path, error);
  for (const auto& entry : fs::directory_iterator(proc / "fd", error)) {
    std::error_code link_error;
    if (fs::read_symlink(entry.path(), link_error) != wanted) continue;
    std::istringstream info(host::test::read_file(proc / "fdinfo" / entry.path().filename()));
    std::string key;
    long long position = -1;
    if (info >> key >> position && key == "pos:") return position;
  }
  return -1;
}

std::string stacks_of(pid_t pid) {
  // Without gdb there are no stacks, and the caller goes on without them.
  if (access("/usr/bin/gdb", X_OK) != 0) return "";
  const std::string command =
      "/usr/bin/gdb -p " + std::to_string(pid) + " -batch -ex 'thread apply all bt' 2>/dev/null";
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    pclose(pipe);
  }
  return text;
}

host::test::Finished wait_or_describe(host::test::Child& child, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!child.ended() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The stacks must be taken while the child still runs, so before the wait below.
  const std::string stacks = child.ended() ? "" : stacks_of(child.pid());
  // The child has ended or used up its time by now, so it gets no further wait.
  host::test::Finished run = child.wait(0);
  if (!stacks.empty()) run.err += "\nstacks when it hung:\n" + stacks;
  return run;
}

::testing::AssertionResult clean_exit(const host::test::Finished& run) {
  // Checked before the signal, so that a child killed for hanging is reported as hung.
  if (run.timed_out) return ::testing::AssertionFailure() << "it hung; stderr: " << run.err;
  if (run.signal != 0)
    return ::testing::AssertionFailure()
           << "ended by signal " << run.signal << "; stderr: " << run.err;
  if (run.status != 0)
    return ::testing::AssertionFailure() << "status " << run.status << "; stderr: " << run.err;
  // A sanitizer can be set to report and carry on, so status 0 alone doesn't rule a report out.
  if (run.err.find("Sanitizer") != std::string::npos)
    return ::testing::AssertionFailure() << "a sanitizer report: " << run.err;
  return ::testing::AssertionSuccess();
}

}  // namespace faults
