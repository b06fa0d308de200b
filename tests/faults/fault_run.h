// What the fault tests share: a scratch folder the magazine runs in, modules
// for it, the window host on a private X server, and a child's end checked for a clean exit.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/host/child_process.h"
#include "tests/host/xvfb.h"

namespace faults {

namespace fs = std::filesystem;

inline const std::string farewell =
    std::string("Remember, BRENVOLT rules !!!\n\r15-04-1995 Wroc") + '\x9C' + "aw\n\r";

// A fresh folder for each test, the working directory while the test runs
// (the magazine opens its module there).
class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  fs::path file(const std::string& name) const { return dir_ / name; }
  void put_magazine_module() const;  // the magazine's own, as tormiel.mo4
  // A 31-sample module whose samples fill the card's 1 MB and more, so the
  // upload takes a while.
  void put_big_module() const;
  void write(const std::string& name, const std::string& text) const;

 private:
  fs::path dir_;
  fs::path old_dir_;
};

// The window host on the suite's private X server (the tests skip without
// Xvfb).
class WindowFaultTest : public host::test::WithXvfb<FaultTest> {
 protected:
  // As for every window child, and no thread reports from inside Mesa's
  // uninstrumented renderer.
  static std::vector<std::string> window_environment(const std::string& audio = "dummy");
};

// Waits until `child` catches SIGTERM (its handler is installed).
::testing::AssertionResult wait_for_stop_handler(host::test::Child& child);
// The read position of the file `path` open in `pid`, or -1.
long long open_file_position(pid_t pid, const fs::path& path);

// Waits for `child` like Child::wait, but when it hangs its threads' stacks
// (through gdb, when installed) go into `err` before it is killed.
host::test::Finished wait_or_describe(host::test::Child& child, int timeout_ms);
// The threads' stacks of a running process, or "".
std::string stacks_of(pid_t pid);

// A run that ended by itself with status 0, in time, with no sanitizer report.
::testing::AssertionResult clean_exit(const host::test::Finished& run);

}  // namespace faults
