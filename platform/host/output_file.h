// What the output writers share: files written with POSIX calls, in whole
// writes, with the system's reason for a failure, and the check that a path
// can be written before a run starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace host {

// What a write into an output changed: nothing, the output has just failed
// (it takes nothing more; its error() says why), or it has just reached its
// size limit (it takes nothing more, and what it holds stays valid).
enum class OutputEvent { none, failed, full };

// The system's reason for an errno value ("No space left on device").
std::string system_reason(int error);

// Opens `path` for writing, created (mode 0666 less the umask) or emptied;
// -1 with errno set on failure.
int create_output(const std::string& path);

struct WriteResult {
  std::size_t written = 0;  // bytes that reached the file
  int error = 0;            // errno of the failure; 0: all written
};

// Writes all of `bytes` at the file's offset, again after a short write or
// an interrupted call, and stops at the first error.
WriteResult write_fully(int fd, std::span<const uint8_t> bytes);
// The same at `offset`, leaving the file's offset alone.
WriteResult write_fully_at(int fd, std::span<const uint8_t> bytes,
                           uint64_t offset);

// Closes `fd`; the errno of a close that failed (a write the system had
// deferred), 0 when it closed (an interrupted close has closed too).
int close_output(int fd);

// The end of an output written in parts (the WAV writer, the port trace):
// `flush` its rest unless it has failed, then close `fd` (set to -1). ""
// or the reason of a failure that happened here, which also sets `failed`
// and `error` (one that happened before is not repeated); "" when `fd` was
// not open.
std::string finish_output(int& fd, bool& failed, std::string& error,
                          const std::function<void()>& flush);

// Whether `fd` is a regular file (not a device, a pipe or a terminal).
bool is_regular_file(int fd);

// Writes `bytes` as the whole of `path`. On failure a regular file is
// removed, so that no partial file stays behind; returns "" or the reason.
std::string write_whole_file(const std::string& path,
                             std::span<const uint8_t> bytes);

// Whether a run may write `path`: "" or why not ("the folder x does not
// exist", "is a folder", the system's reason). Nothing is changed: an
// existing file is opened without being emptied, a new one is created and
// removed again.
std::string output_path_problem(const std::string& path);

}  // namespace host
