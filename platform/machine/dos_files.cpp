/*
 * Serves DOS file calls with host stdio streams, using the slot number in files_ as the DOS
 * handle. An open passes the access mode, the name rules and the directory lookup before it takes
 * a slot; read, seek and close then reach the stream through file(). Failures come back as DOS
 * error codes in the result. The object owns its streams and closes those still open when it is
 * destroyed.
 */
#include "platform/machine/dos_files.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace machine {

namespace {

// Characters DOS does not take in a file name.
bool forbidden(unsigned char c) {
  // Taking the character as unsigned lets bytes from 0x80 up pass; as negative values they would
  // fail the control character test.
  return c < 0x20 || std::strchr(" \"*+,/:;<=>?[\\]|", c) != nullptr;
}

bool is_device_name(const std::string& base) {
  static constexpr const char* devices[] = {"CON",  "PRN",  "AUX",  "NUL",
                                            "COM1", "COM2", "COM3", "COM4",
                                            "LPT1", "LPT2", "LPT3", "CLOCK$"};
  for (const char* device : devices) {
    if (base == device) return true;
  }
  return false;
}

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

uint16_t dos_name_error(const char* name) {
  const std::size_t length = std::strlen(name);
  // Separators get a pass of their own so that error 3 wins over error 2 wherever they stand:
  // "A?\B" answers 3 although the '?' comes first.
  for (std::size_t i = 0; i < length; ++i) {
    const char c = name[i];
    if (c == '\\' || c == '/' || c == ':') return dos_error_path_not_found;
  }
  std::size_t base_length = 0;
  std::size_t extension_length = 0;
  bool dot = false;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '.') {
      if (dot) return dos_error_file_not_found;
      dot = true;
      continue;
    }
    if (forbidden(c)) return dos_error_file_not_found;
    ++(dot ? extension_length : base_length);
  }
  if (base_length == 0 || base_length > 8 || extension_length > 3) {
    return dos_error_file_not_found;
  }
  // Only the part before the dot counts for devices, so "con.txt" is refused just like "CON".
  const char* stop = std::strchr(name, '.');
  const std::string base = upper(
      std::string(name, stop ? static_cast<std::size_t>(stop - name) : length));
  if (is_device_name(base)) return dos_error_file_not_found;
  return 0;
}

DosFiles::~DosFiles() { close_all(); }

// Null for the standard handles, for numbers out of range and for closed slots; callers turn it
// into error 6.
std::FILE* DosFiles::file(uint16_t handle) const {
  if (handle < first_file_handle || handle >= handle_count) return nullptr;
  return files_[handle];
}

std::filesystem::path find_dos_file(const char* name) {
  std::error_code error;
  if (std::filesystem::exists(name, error)) return name;
  const std::string wanted = upper(name);
  // With the error code passed in, a directory that cannot be opened gives an empty loop and so an
  // empty path.
  for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
    if (upper(entry.path().filename().string()) == wanted) return entry.path();
  }
  return {};
}

platform::dos::Result DosFiles::open(const char* name, uint8_t access) {
  // Only the low three bits choose the mode: 0 read, 1 write, 2 both. The higher bits are ignored.
  const uint8_t mode = access & 0x07;
  if (mode > 2) return {false, dos_error_invalid_access};
  const uint16_t name_error = dos_name_error(name);
  if (name_error != 0) return {false, name_error};
  if (mode != 0) return {false, dos_error_access_denied};  // read-only disk

  const std::filesystem::path found = find_dos_file(name);
  if (found.empty()) return {false, dos_error_file_not_found};
  std::error_code error;
  if (!std::filesystem::is_regular_file(found, error)) {
    return {false, dos_error_access_denied};
  }
  // The lowest free slot is taken, so a closed handle is used again. Slots 5 to 19 allow 15 open
  // files.
  uint16_t handle = first_file_handle;
  while (handle < handle_count && files_[handle] != nullptr) ++handle;
  if (handle == handle_count) return {false, dos_error_too_many_files};
  std::FILE* f = std::fopen(found.c_str(), "rb");
  if (f == nullptr) return {false, dos_error_access_denied};
  files_[handle] = f;
  return {true, handle};
}

platform::dos::Result DosFiles::read(uint16_t handle, uint16_t count,
                                     uint8_t* destination) {
  std::FILE* f = file(handle);
  if (f == nullptr) return {false, dos_error_invalid_handle};
  const std::size_t got = std::fread(destination, 1, count, f);
  // A short count at the end of the file is a success, with 0 bytes once nothing is left; only a
  // stream error fails.
  if (got < count && std::ferror(f)) {
    std::clearerr(f);
    return {false, dos_error_access_denied};
  }
  // Drops the end-of-file mark, so it does not linger into the next call.
  std::clearerr(f);
  return {true, static_cast<uint16_t>(got)};
}

platform::dos::SeekResult DosFiles::seek(uint16_t handle, uint8_t origin,
                                         uint32_t offset) {
  std::FILE* f = file(handle);
  if (f == nullptr) return {false, 0, dos_error_invalid_handle};
  if (origin > 2) return {false, 0, dos_error_invalid_function};
  int64_t base = 0;
  if (origin == 1) {
    base = std::ftell(f);
  } else if (origin == 2) {
    // The position is put back after the end is measured, so a seek refused below leaves the file
    // where it was.
    const long here = std::ftell(f);
    std::fseek(f, 0, SEEK_END);
    base = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
  }
  // From the start the offset is unsigned; from the position or the end,
  // CX:DX is signed.
  const int64_t target = origin == 0 ? static_cast<int64_t>(offset)
                                     : base + static_cast<int32_t>(offset);
  // An offset of 0xFFFFFFFF counts as -1 from the end: in a 100-byte file the target is 99. From
  // position 0 with origin 1 it is -1 and answers error 25.
  if (target < 0 || target > 0xFFFFFFFFll) {
    return {false, 0, dos_error_seek};
  }
  if (std::fseek(f, static_cast<long>(target), SEEK_SET) != 0) {
    return {false, 0, dos_error_seek};
  }
  return {true, static_cast<uint32_t>(target), 0};
}

platform::dos::Result DosFiles::close(uint16_t handle) {
  std::FILE* f = file(handle);
  if (f == nullptr) return {false, dos_error_invalid_handle};
  std::fclose(f);
  files_[handle] = nullptr;
  return {true, 0};
}

// Clearing each slot makes a second call harmless, as when the destructor runs after the program's
// end has already closed the files.
void DosFiles::close_all() {
  for (std::FILE*& f : files_) {
    if (f != nullptr) std::fclose(f);
    f = nullptr;
  }
}

uint16_t DosFiles::open_count() const {
  uint16_t count = 0;
  for (std::FILE* f : files_) count += f != nullptr;
  return count;
}

}  // namespace machine
