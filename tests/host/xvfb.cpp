#include "tests/host/xvfb.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>

namespace host::test {
namespace {

constexpr const char* xvfb_path = "/usr/bin/Xvfb";

// Start-up attempts: a server that ends before it names its display is
// started once more.
constexpr int start_attempts = 3;

}  // namespace

bool Xvfb::installed() { return access(xvfb_path, X_OK) == 0; }

std::string Xvfb::start() {
  std::string why;
  for (int attempt = 1; attempt <= start_attempts; ++attempt) {
    stop();
    server_ = std::make_unique<Child>(std::vector<std::string>{xvfb_path, "-displayfd", "1",
                                                               "-noreset", "-nolisten", "tcp",
                                                               "-screen", "0", "1024x768x24"});
    // Written once, when the server listens on the display it took: digits,
    // then a line end. The output file was emptied before the server
    // started, so nothing else can be read as its number.
    std::string number;
    const auto chosen = wait_until(*server_, "Xvfb's display number", [&] {
      const std::string text = read_file(server_->out_path());
      const size_t end = text.find('\n');
      if (end == std::string::npos || end == 0) return false;
      number = text.substr(0, end);
      return true;
    });
    if (!chosen) {
      why += "attempt " + std::to_string(attempt) + ": " + chosen.message() + "\n";
      if (!server_->ended()) break;  // it hangs: no use starting another
      continue;
    }
    for (const char c : number) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return why + "Xvfb wrote '" + number + "'";
    }
    display_ = ":" + number;
    const auto answers = wait_until(
        *server_, "Xvfb answering on " + display_, [&] { return x11_display_answers(display_); },
        wait_ms, 20);
    if (!answers) return why + answers.message();
    return "";
  }
  stop();
  return why;
}

void Xvfb::stop() {
  if (server_ != nullptr) {
    server_->send(SIGTERM);
    server_->wait(wait_ms);
  }
  server_.reset();
  display_.clear();
}

namespace {
std::string suite_error;
}

Xvfb& suite_xvfb() {
  static Xvfb server;
  return server;
}

const std::string& suite_xvfb_error() { return suite_error; }

void start_suite_xvfb() { suite_error = Xvfb::installed() ? suite_xvfb().start() : ""; }

void stop_suite_xvfb() { suite_xvfb().stop(); }

::testing::AssertionResult wait_for_window_of(Child& child) {
  const std::string& display = suite_xvfb().display();
  return wait_until(
      child, "the window on " + display, [&] { return x11_window_exists(display, window_title); },
      wait_ms, 20);
}

::testing::AssertionResult close_window_of(Child& child) {
  const std::string& display = suite_xvfb().display();
  return wait_until(
      child, "closing the window on " + display,
      [&] { return x11_close_window(display, window_title); }, wait_ms, 20);
}

}  // namespace host::test
