// What the fault tests share: a scratch folder the magazine runs in, modules
// for it, SIGTERM at a moment, and a child's end checked for a clean exit.
// Nothing here needs an X server; the window cases add fault_window.h.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/host/child_process.h"

namespace faults {

namespace fs = std::filesystem;

// Under a sanitizer the magazine runs several times slower.
inline constexpr int hang_ms = 60'000;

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

  // The magazine on its own module (with --headless, or in `environment`
  // for the window) while the reader goes into an article and turns pages,
  // sent SIGTERM `delay_ms` after its handler is in place: it ends cleanly,
  // switched off.
  void expect_clean_exit_on_sigterm(bool headless, const std::vector<std::string>& environment,
                                    int delay_ms) const;

 private:
  fs::path dir_;
  fs::path old_dir_;
};

bool ends_with(const std::string& text, const std::string& tail);

// Waits until `child` catches SIGTERM (its handler is installed).
::testing::AssertionResult wait_for_stop_handler(host::test::Child& child);
// The read position of the file `path` open in `pid`, or -1.
long long open_file_position(pid_t pid, const fs::path& path);

// Waits for `child` like Child::wait, but when it hangs its threads' stacks
// (through gdb, when installed) go into `err` before it is killed.
host::test::Finished wait_or_describe(host::test::Child& child, int timeout_ms);
// The threads' stacks of a running process, or "".
std::string stacks_of(pid_t pid);

// The moments after the SIGTERM handler is in place at which both hosts are
// stopped: start-up, the contents' reveal, an article, the pages turning.
inline constexpr int sigterm_delays_ms[] = {0, 1, 3, 10, 30, 80, 200, 450, 900, 1500};

// A run that ended by itself with status 0, in time, with no sanitizer report.
::testing::AssertionResult clean_exit(const host::test::Finished& run);

}  // namespace faults
