/*
 * Finds the lowest free number by trying to create each name in turn, so that the test and the
 * creation are one step. The empty file stays behind to hold its name.
 */
#include "platform/host/numbered_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {

NumberedFile create_numbered_file(const std::string& folder,
                                  std::string_view stem,
                                  std::string_view extension) {
  const std::string prefix =
      (folder.empty() ? std::string() : folder + "/") + std::string(stem) + "-";
  constexpr unsigned last_number = 99'999;
  for (unsigned number = 1; number <= last_number; ++number) {
    char digits[8];
    // The width is a minimum: 7 gives "007" and 1000 gives "1000".
    std::snprintf(digits, sizeof digits, "%03u", number);
    std::string path = prefix + digits + std::string(extension);
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return {std::move(path), ""};
    }
    // Only a taken name moves on to the next number; another error, such as a missing folder, ends
    // the search.
    if (errno != EEXIST)
      return {"", "cannot create " + path + ": " + std::strerror(errno)};
  }
  return {"", "no free number for " + prefix + "NNN" + std::string(extension)};
}

}  // namespace host
