// DOS file handles over the host's current directory: open read-only, read,
// seek, close.
//
// Only plain DOS file names are served: 8.3, no drive, no directory, no
// wildcards or characters DOS forbids. The name is matched against the
// directory's entries without regard to case, as DOS does. A refused name
// answers error 2 (file not found) or 3 (path not found); a directory or a
// file the host will not let us read, error 5 (access denied).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "platform/dos.h"

namespace machine {

inline constexpr uint16_t dos_error_invalid_function = 1;
inline constexpr uint16_t dos_error_file_not_found = 2;
inline constexpr uint16_t dos_error_path_not_found = 3;
inline constexpr uint16_t dos_error_too_many_files = 4;
inline constexpr uint16_t dos_error_access_denied = 5;
inline constexpr uint16_t dos_error_invalid_handle = 6;
inline constexpr uint16_t dos_error_invalid_access = 12;
inline constexpr uint16_t dos_error_seek = 25;

// 0 when `name` is a plain DOS file name for the current directory, else the
// error DOS gives for it (2 or 3).
uint16_t dos_name_error(const char* name);

// The entry of the current directory that a DOS open of the plain name
// `name` reaches: the exact spelling first, then any spelling in another
// case; empty when there is none. (Whether it can be read is the open's.)
std::filesystem::path find_dos_file(const char* name);

class DosFiles {
 public:
  DosFiles() = default;
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  platform::dos::Result open(const char* name, uint8_t access);
  // Reads into host memory; the caller keeps `destination` inside the
  // address space or the program's data.
  platform::dos::Result read(uint16_t handle, uint16_t count,
                             uint8_t* destination);
  platform::dos::SeekResult seek(uint16_t handle, uint8_t origin,
                                 uint32_t offset);
  platform::dos::Result close(uint16_t handle);
  void close_all();
  uint16_t open_count() const;

 private:
  // Handles 0-4 are the standard devices; files get 5 and up, 20 in all.
  static constexpr uint16_t first_file_handle = 5;
  static constexpr uint16_t handle_count = 20;
  std::FILE* file(uint16_t handle) const;
  std::array<std::FILE*, handle_count> files_{};
};

}  // namespace machine
