// Starting a host as a child process and collecting what it did.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace host::test {

struct Finished {
  int status = -1;       // exit status; -1 if it did not exit normally
  int signal = 0;        // the signal that ended it, if any
  bool timed_out = false;
  std::string out;       // standard output
  std::string err;       // standard error
};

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
  void send(int signal_number) const;
  // Waits up to `timeout_ms`, then kills it.
  Finished wait(int timeout_ms);

 private:
  pid_t pid_ = -1;
  std::string out_path_;
  std::string err_path_;
  bool waited_ = false;
};

// Starts, waits and collects in one go.
Finished run_child(const std::vector<std::string>& arguments,
                   int timeout_ms = 60'000,
                   const std::vector<std::string>& environment = {});

std::string read_file(const std::string& path);

}  // namespace host::test
