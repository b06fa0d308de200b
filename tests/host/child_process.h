// Starting a host as a child process, waiting for what it shows, and
// collecting what it did. Every wait has a deadline on the monotonic clock
// and ends at once when the child has ended; a failed wait says how the
// child ended and what it wrote on standard error.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace host::test {

// How long a test waits for anything a child should do: generous, so that a
// machine whose every core is busy (and a sanitizer build) still makes it.
inline constexpr int wait_ms = 60'000;

struct Finished {
  int status = -1;  // exit status; -1 if it did not exit normally
  int signal = 0;   // the signal that ended it, if any
  bool timed_out = false;
  std::string out;  // standard output
  std::string err;  // standard error
};

// "exit status 0", "killed by signal 9", "hung (killed)"; then its stderr.
std::ostream& operator<<(std::ostream& out, const Finished& run);

class Child {
 public:
  // `environment`: extra NAME=VALUE entries.
  Child(const std::vector<std::string>& arguments,
        const std::vector<std::string>& environment = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  const std::string& out_path() const { return out_path_; }
  // What it has written on standard error so far.
  std::string err_so_far() const;
  // True once it has ended (it is not reaped: wait() collects it).
  bool ended() const;
  void send(int signal_number) const;
  // Waits up to `timeout_ms`, then kills it. Once it has ended, every call
  // gives the same result.
  Finished wait(int timeout_ms = wait_ms);

 private:
  pid_t pid_ = -1;
  std::string out_path_;
  std::string err_path_;
  std::optional<Finished> finished_;
};

// Polls `condition` every `poll_ms` until it holds, `child` ends or
// `timeout_ms` pass. A failure names `what`, and says how the child ended
// (or that it still runs) with its standard error.
::testing::AssertionResult wait_until(Child& child, const std::string& what,
                                      const std::function<bool()>& condition,
                                      int timeout_ms = wait_ms, int poll_ms = 5);

// Starts, waits and collects in one go.
Finished run_child(const std::vector<std::string>& arguments, int timeout_ms = wait_ms,
                   const std::vector<std::string>& environment = {});

std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

}  // namespace host::test
