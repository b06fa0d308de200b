/*
 * Finds the file, asks the system what kind it is, and only then reads it whole into memory for
 * the module check; the first step that finds a problem supplies the line.
 */
#include "platform/host/tune_check.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <vector>

#include "frame/messages.h"
#include "platform/host/output_file.h"
#include "platform/machine/dos_files.h"
#include "tools/module_check.h"

namespace host {

std::string tune_problem() {
  // The file the machine's DOS opens for the program, found the same way.
  const std::filesystem::path path =
      machine::find_dos_file(frame::module_file_name);
  if (path.empty()) return "";
  const std::string name = path.filename().string();
  struct stat st;
  // stat follows a symbolic link, so a link is judged by its target.
  if (::stat(path.c_str(), &st) != 0)
    return name + ": " + system_reason(errno) + "; the magazine runs silent";
  // Settled before the file is opened, since opening a pipe without a writer would block.
  if (!S_ISREG(st.st_mode)) {
    return name + ": " +
           (S_ISDIR(st.st_mode) ? "a folder"
                                : "not a file (a pipe or a device)") +
           "; the magazine runs silent";
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (!in && !in.eof())
    return name + ": cannot be read; the magazine runs silent";
  tools::ModuleSummary summary;
  std::string error;
  if (tools::check_module(bytes, summary, error)) return "";
  return name + ": " + error;
}

}  // namespace host
