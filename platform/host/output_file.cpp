/*
 * Wraps POSIX open, write and close so that failures come back as an errno value or a readable
 * reason. A writer takes a descriptor from create_output, passes it to write_fully, which carries
 * on after short and interrupted writes, and ends with close_output, since a deferred write may
 * fail as late as that. write_whole_file runs this chain in one call, while finish_output ends it
 * for writers that keep their descriptor and failure state between calls. output_path_problem
 * tries a path out beforehand.
 */
#include "platform/host/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {
namespace {

// The folder part of a path, as the user wrote it ("." for none).
std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // Without this case "/b.wav" would give an empty folder name. "a/b.wav" gives "a" and "b.wav"
  // gives ".".
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::string system_reason(int error) { return std::strerror(error); }

int create_output(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

WriteResult write_fully(int fd, std::span<const uint8_t> bytes) {
  WriteResult result;
  // Empty input makes no system call and returns 0 bytes written with error 0.
  while (result.written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + result.written,
                              bytes.size() - result.written);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = errno;
      break;
    }
    if (n == 0) {  // never for a file; taken as a full device
      result.error = ENOSPC;
      break;
    }
    result.written += static_cast<size_t>(n);
  }
  return result;
}

WriteResult write_fully_at(int fd, std::span<const uint8_t> bytes,
                           uint64_t offset) {
  WriteResult result;
  while (result.written < bytes.size()) {
    // The position is worked out afresh each time round: after a short write of 10 bytes at offset
    // 44, the next call writes at 54.
    const ssize_t n = ::pwrite(fd, bytes.data() + result.written,
                               bytes.size() - result.written,
                               static_cast<off_t>(offset + result.written));
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = errno;
      break;
    }
    if (n == 0) {
      result.error = ENOSPC;
      break;
    }
    result.written += static_cast<size_t>(n);
  }
  return result;
}

bool is_regular_file(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

int close_output(int fd) {
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

std::string write_whole_file(const std::string& path,
                             std::span<const uint8_t> bytes) {
  const int fd = create_output(path);
  if (fd < 0) return system_reason(errno);
  const WriteResult written = write_fully(fd, bytes);
  int error = written.error;
  // Asked while the descriptor is still open, as fstat needs it. The answer keeps the unlink below
  // from removing a device or a pipe.
  const bool regular = is_regular_file(fd);
  const int close_error = close_output(fd);
  // The write's error comes first, being the earlier cause; the close's error counts when the
  // write went well.
  if (error == 0) error = close_error;
  if (error == 0) return "";
  if (regular) ::unlink(path.c_str());
  return system_reason(error);
}

std::string finish_output(int& fd, bool& failed, std::string& error,
                          const std::function<void()>& flush) {
  if (fd < 0) return "";
  // Taken before the flush, because the caller's flush may set the very variable that `failed`
  // refers to. The comparison at the end then tells a new failure from an old one.
  const bool failed_before = failed;
  if (!failed) flush();
  const int close_error = close_output(fd);
  if (close_error != 0 && !failed) {
    failed = true;
    error = system_reason(close_error);
  }
  // Makes a second call return at the top, so a destructor may finish an output that was already
  // finished.
  fd = -1;
  return failed && !failed_before ? error : "";
}

std::string output_path_problem(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    // Opened as the run will open it, but not emptied; a pipe without a
    // reader yet (ENXIO) may get one by then.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // O_NONBLOCK above makes a pipe without a reader fail with ENXIO at once, where a plain open
    // would wait for one.
    if (fd < 0) return errno == ENXIO ? "" : system_reason(errno);
    ::close(fd);
    return "";
  }
  // ENOENT can mean a missing file or a missing folder; the trial creation below tells the two
  // apart.
  if (errno != ENOENT) {
    if (errno == ENOTDIR) return folder_of(path) + " is not a folder";
    return system_reason(errno);
  }
  // O_EXCL refuses a file that has appeared since the stat, so the unlink below is reached after a
  // creation made here.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT)
      return "the folder " + folder_of(path) + " does not exist";
    if (error == ENOTDIR) return folder_of(path) + " is not a folder";
    return system_reason(error);
  }
  ::close(fd);
  ::unlink(path.c_str());
  return "";
}

}  // namespace host
