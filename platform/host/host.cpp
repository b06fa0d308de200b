#include "platform/host/host.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/host/headless_host.h"
#include "platform/host/options.h"
#include "platform/host/output_file.h"
#include "platform/host/session.h"
#include "platform/host/signals.h"
#if DM_HOST_WINDOW
#include "platform/host/window_host.h"
#endif

namespace host {
namespace {

// "" or the system's reason.
std::string read_text_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::strerror(errno);
  text.assign(std::istreambuf_iterator<char>(in), {});
  return in.bad() ? std::strerror(errno) : "";
}

// Every output path the run would write, checked before anything runs or is
// created: "" or the message naming the option and the path.
std::string check_output_paths(const Options& options) {
  const auto check = [](std::string_view option,
                        const std::string& path) -> std::string {
    if (path.empty()) return "";
    const std::string problem = output_path_problem(path);
    if (problem.empty()) return "";
    return std::string(option) + ": cannot write " + path + ": " + problem;
  };
  for (const ScreenshotRequest& shot : options.screenshots) {
    if (std::string error = check("--screenshot", shot.path); !error.empty())
      return error;
  }
  for (const auto& [option, path] : {std::pair{"--report", &options.report},
                                     {"--record-audio", &options.record_audio},
                                     {"--trace-ports", &options.trace_ports},
                                     {"--page-text", &options.page_text}}) {
    if (std::string error = check(option, *path); !error.empty()) return error;
  }
  return "";
}

// --page's clicks, or the message that says why there are none.
std::string page_route(const Options& options, const MagazinePages* pages,
                       PageRoute& route) {
  if (!options.page && options.page_text.empty()) return "";
  if (pages == nullptr)
    return std::string(options.page ? "--page" : "--page-text") +
           ": this program has no magazine pages";
  if (!options.page) return "";
  const auto steps = route_to_page(pages->store, *options.page);
  if (!steps)
    return "--page: no contents line leads to page " +
           std::to_string(*options.page) + " in this issue";
  route = PageRoute(*steps);
  return "";
}

}  // namespace

int run(int argc, char** argv, Program program, const MagazinePages* pages) {
  // Before the first write: a console or a file that cannot be written
  // fails with its reason instead of ending the process.
  install_signal_handlers();
  const ParsedOptions parsed = parse_options(argc, argv);
  if (!parsed.error.empty()) {
    print_error(parsed.error);
    return exit_bad_command_line;
  }
  const Options& options = parsed.options;
  if (options.help) {
    const std::string help = help_text();
    const WriteResult written = write_fully(
        STDOUT_FILENO,
        {reinterpret_cast<const uint8_t*>(help.data()), help.size()});
    if (written.error == 0) return 0;
    print_error("cannot write the help to standard output: " +
                system_reason(written.error));
    return exit_output_failed;
  }
#if !DM_HOST_WINDOW
  if (!options.headless) {
    print_error("this build has no window; use --headless");
    return exit_no_display;
  }
#endif
  std::vector<MouseEvent> mouse_events;
  if (!options.mouse_script.empty()) {
    std::string text;
    if (const std::string error = read_text_file(options.mouse_script, text);
        !error.empty()) {
      print_error("--mouse: cannot read " + options.mouse_script + ": " +
                  error);
      return exit_bad_command_line;
    }
    ParsedMouseScript script = parse_mouse_script(text);
    if (!script.error.empty()) {
      print_error("--mouse: " + options.mouse_script + ": " + script.error);
      return exit_bad_command_line;
    }
    mouse_events = std::move(script.events);
  }
  if (const std::string error = check_output_paths(options); !error.empty()) {
    print_error(error);
    return exit_bad_command_line;
  }

  PageRoute route;
  if (const std::string error = page_route(options, pages, route);
      !error.empty()) {
    print_error(error);
    return exit_bad_command_line;
  }

  Session session(options, std::move(mouse_events), pages);
  session.set_route(std::move(route));
#if DM_HOST_WINDOW
  if (!options.headless) return run_window(session, program);
#endif
  return run_headless(session, program);
}

}  // namespace host
