#include "platform/host/host.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/host/headless_host.h"
#include "platform/host/options.h"
#include "platform/host/session.h"
#include "platform/host/signals.h"
#if DM_HOST_WINDOW
#include "platform/host/window_host.h"
#endif

namespace host {
namespace {

bool read_text_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

}  // namespace

int run(int argc, char** argv, Program program) {
  const ParsedOptions parsed = parse_options(argc, argv);
  if (!parsed.error.empty()) {
    print_error(parsed.error);
    return 2;
  }
  const Options& options = parsed.options;
  if (options.help) {
    std::fputs(help_text().c_str(), stdout);
    return 0;
  }
#if !DM_HOST_WINDOW
  if (!options.headless) {
    print_error("this build has no window; use --headless");
    return 2;
  }
#endif
  std::vector<MouseEvent> mouse_events;
  if (!options.mouse_script.empty()) {
    std::string text;
    if (!read_text_file(options.mouse_script, text)) {
      print_error("--mouse: cannot read " + options.mouse_script);
      return 2;
    }
    ParsedMouseScript script = parse_mouse_script(text);
    if (!script.error.empty()) {
      print_error("--mouse: " + options.mouse_script + ": " + script.error);
      return 2;
    }
    mouse_events = std::move(script.events);
  }

  install_signal_handlers();
  Session session(options, std::move(mouse_events));
  if (const std::string error = session.open_outputs(); !error.empty()) {
    print_error(error);
    return 1;
  }
#if DM_HOST_WINDOW
  if (!options.headless) return run_window(session, program);
#endif
  return run_headless(session, program);
}

}  // namespace host
