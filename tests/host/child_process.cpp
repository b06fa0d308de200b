/*
 * Runs a program as a child process and captures its exit status, standard output and standard
 * error for tests. The constructor sends both outputs to fresh temporary files, which can be read
 * while the child still runs, and the destructor deletes them. A child is reaped once, either by
 * wait(), which stores the result in finished_, or by the destructor, which kills a child nobody
 * waited for. The polling helper looks at the child without reaping it, so wait() can still
 * collect the status afterwards.
 */
#include "tests/host/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace host::test {
namespace {

using Clock = std::chrono::steady_clock;

// The process id keeps test processes running side by side apart, and the counter keeps names
// within one process apart, as in child-4242-0.out and child-4242-1.err.
std::string temp_name(const char* what) {
  static int counter = 0;
  return ::testing::TempDir() + "child-" + std::to_string(getpid()) + "-" +
         std::to_string(counter++) + "." + what;
}

// Created (emptied) here, before the child exists, so that nothing of an
// older file of the same name can be read as the child's.
int open_output(const std::string& path) {
  // Close-on-exec drops these descriptors at execv; the copies dup2 makes on 1 and 2 do not
  // inherit the flag and stay open.
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

}  // namespace

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool file_exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

std::ostream& operator<<(std::ostream& out, const Finished& run) {
  // Tested first because a timed-out child was also ended by SIGKILL and would otherwise read as
  // an ordinary signal death.
  if (run.timed_out) {
    out << "hung (killed)";
  } else if (run.signal != 0) {
    out << "killed by signal " << run.signal;
  } else {
    out << "exit status " << run.status;
  }
  return out << "; stderr: " << (run.err.empty() ? "(nothing)" : run.err);
}

Child::Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
    : out_path_(temp_name("out")), err_path_(temp_name("err")) {
  const int out = open_output(out_path_);
  const int err = open_output(err_path_);
  // If a file could not be opened, fork is skipped and pid_ keeps its initial value, which must
  // not be 0, or the test itself would enter the child's branch.
  if (out >= 0 && err >= 0) pid_ = fork();
  if (pid_ == 0) {
    dup2(out, 1);
    dup2(err, 2);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. It shows up as exit status 127, and _exit skips the exit
    // handlers and buffered output copied from the test process.
    _exit(127);
  }
  if (out >= 0) close(out);
  if (err >= 0) close(err);
}

Child::~Child() {
  if (!finished_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  unlink(out_path_.c_str());
  unlink(err_path_.c_str());
}

std::string Child::err_so_far() const { return read_file(err_path_); }

bool Child::ended() const {
  if (finished_ || pid_ <= 0) return true;
  // Zeroed because waitid also returns 0 when the child is still running; si_pid then stays 0 and
  // the comparison fails. WNOWAIT leaves an ended child to be reaped by wait().
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid_;
}

void Child::send(int signal_number) const {
  // Never a group or every process; never one already reaped.
  if (pid_ > 0 && !finished_) kill(pid_, signal_number);
}

Finished Child::wait(int timeout_ms) {
  // The process id is gone once reaped, so later calls return the stored result and ignore their
  // timeout.
  if (finished_) return *finished_;
  Finished result;
  if (pid_ <= 0) {  // it never started
    result.err = "the child could not be started";
    finished_ = result;
    return result;
  }
  int status = 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (Clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = read_file(out_path_);
  result.err = read_file(err_path_);
  finished_ = result;
  return result;
}

::testing::AssertionResult wait_until(Child& child, const std::string& what,
                                      const std::function<bool()>& condition, int timeout_ms,
                                      int poll_ms) {
  const auto started = Clock::now();
  const auto deadline = started + std::chrono::milliseconds(timeout_ms);
  while (true) {
    // Looked at before the condition: a child that ended may have met it
    // on its way out.
    const bool ended = child.ended();
    if (condition()) return ::testing::AssertionSuccess();
    if (ended) {
      // A timeout of 0 is enough here: the child has ended, so the first waitpid collects it
      // before the deadline is looked at.
      return ::testing::AssertionFailure() << what << ": the child ended first, " << child.wait(0);
    }
    if (Clock::now() > deadline) {
      const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
      return ::testing::AssertionFailure()
             << what << ": not after " << seconds
             << " s; the child still runs; stderr so far: " << child.err_so_far();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
  }
}

Finished run_child(const std::vector<std::string>& arguments, int timeout_ms,
                   const std::vector<std::string>& environment) {
  Child child(arguments, environment);
  return child.wait(timeout_ms);
}

}  // namespace host::test
