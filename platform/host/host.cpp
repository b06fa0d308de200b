#include "platform/host/host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/host/options.h"
#include "platform/host/output_file.h"
#include "platform/host/session.h"
#include "platform/host/signals.h"
#include "platform/host/tune_check.h"
#if DM_HOST_WINDOW
#include "platform/host/window_host.h"
#endif

namespace host {
namespace {

// "" or why `path` cannot be read as a text: the system's reason, or that
// it is a folder.
std::string read_text_file(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return system_reason(errno);
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return "it is a folder";
  }
  text.clear();
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return system_reason(error);
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return "";
}

// The options that write a file, each with its path.
std::vector<std::pair<std::string_view, std::string>> outputs_of(
    const Options& options) {
  std::vector<std::pair<std::string_view, std::string>> outputs;
  for (const ScreenshotRequest& shot : options.screenshots)
    outputs.emplace_back("--screenshot", shot.path);
  for (const auto& [option, path] : {std::pair{"--report", &options.report},
                                     {"--record-audio", &options.record_audio},
                                     {"--trace-ports", &options.trace_ports},
                                     {"--page-text", &options.page_text}}) {
    if (!path->empty()) outputs.emplace_back(option, *path);
  }
  return outputs;
}

// Which file a path names, so that two spellings of one file compare equal:
// the file itself when it exists, otherwise its absolute path with the
// existing part resolved. Empty for a device, which takes any number of
// outputs (/dev/null).
std::string file_identity(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISCHR(st.st_mode)) return "";
    return "inode " + std::to_string(st.st_dev) + ":" +
           std::to_string(st.st_ino);
  }
  std::error_code error;
  const auto absolute = std::filesystem::absolute(path, error);
  return "path " + std::filesystem::weakly_canonical(absolute, error).string();
}

// Two outputs on one file would leave neither whole: "" or the message that
// names both.
std::string check_distinct_outputs(const Options& options) {
  const auto outputs = outputs_of(options);
  std::vector<std::string> identities;
  for (const auto& [option, path] : outputs)
    identities.push_back(file_identity(path));
  for (size_t i = 0; i < outputs.size(); ++i) {
    for (size_t j = i + 1; j < outputs.size(); ++j) {
      if (identities[i].empty() || identities[i] != identities[j]) continue;
      const std::string path = outputs[j].second;
      if (outputs[i].first == outputs[j].first)
        return std::string(outputs[i].first) + " writes " + path +
               " twice; give each output its own file";
      return std::string(outputs[i].first) + " and " +
             std::string(outputs[j].first) + " both write " + path +
             "; give each its own file";
    }
  }
  return "";
}

// Every output path the run would write, checked before anything runs or is
// created, and no two on one file: "" or the message naming the option and
// the path.
std::string check_output_paths(const Options& options) {
  for (const auto& [option, path] : outputs_of(options)) {
    const std::string problem = output_path_problem(path);
    if (!problem.empty())
      return std::string(option) + ": cannot write " + path + ": " + problem;
  }
  return check_distinct_outputs(options);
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
  if (options.help || options.version) {
    const std::string help = options.help ? help_text() : version_text();
    const WriteResult written = write_fully(
        STDOUT_FILENO,
        {reinterpret_cast<const uint8_t*>(help.data()), help.size()});
    if (written.error == 0) return 0;
    print_error(std::string("cannot write the ") +
                (options.help ? "help" : "version") +
                " to standard output: " + system_reason(written.error));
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

  if (const std::string problem = tune_problem(); !problem.empty())
    print_error(problem);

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
