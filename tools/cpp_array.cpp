/*
 * Formats bytes as a C++ array, reads and writes whole files, and parses numbers. read_file only
 * says whether it worked; read_file_reporting then has read_problem examine the path again to find
 * the words for stderr. write_file builds the new content in a ".part" file and renames it into
 * place, so the old file stays as it was until the new one is complete.
 */
#include "tools/cpp_array.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tools {

std::string cpp_byte_array(const std::string& name,
                           const std::vector<uint8_t>& bytes) {
  std::string out = "alignas(16) const uint8_t " + name + "[" +
                    std::to_string(bytes.size()) + "] = {";
  char hex[8];
  for (size_t i = 0; i < bytes.size(); ++i) {
    out += i % 16 == 0 ? "\n    " : " ";
    std::snprintf(hex, sizeof hex, "0x%02X,", bytes[i]);
    out += hex;
  }
  return out + "\n};\n";
}

std::string read_problem(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error) return "cannot read: " + error.message();
  if (std::filesystem::is_directory(status)) return "a folder, not a file";
  if (!std::filesystem::is_regular_file(status)) {
    return "not a regular file (a pipe or a device): give the file itself";
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string("cannot read: ") + std::strerror(errno);
  return "";
}

bool read_file_reporting(const std::string& path, std::string& out) {
  if (read_file(path, out)) return true;
  std::fprintf(stderr, "%s: %s\n", path.c_str(), read_problem(path).c_str());
  return false;
}

bool read_file(const std::string& path, std::string& out) {
  std::error_code error;
  // Checked before opening, since opening a pipe could block until something writes to it.
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file sets the fail bit on `text`, not the bad bit on `in`, so it counts as read and
  // gives an empty string. `out` changes only on success.
  if (in.bad()) return false;
  out = text.str();
  return true;
}

bool write_file(const std::string& path, const std::string& data) {
  // Past the file-size limit a write fails with EFBIG instead of the
  // process being killed without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::string part = path + ".part";
  std::FILE* file = std::fopen(part.c_str(), "wb");
  bool ok = file != nullptr;
  // Keeps errno from the first step that fails, because the later fclose and remove may overwrite
  // it.
  int why = ok ? 0 : errno;
  if (ok && !data.empty() &&
      std::fwrite(data.data(), 1, data.size(), file) != data.size()) {
    ok = false;
    why = errno;
  }
  if (ok && std::fflush(file) != 0) {
    ok = false;
    why = errno;
  }
  // The file is closed even after an earlier failure. Buffered data can still fail to reach the
  // disk here, so the rename waits for a good close.
  if (file != nullptr && std::fclose(file) != 0 && ok) {
    ok = false;
    why = errno;
  }
  if (ok && std::rename(part.c_str(), path.c_str()) != 0) {
    ok = false;
    why = errno;
  }
  if (!ok) {
    std::remove(part.c_str());
    std::fprintf(stderr, "%s: cannot write: %s\n", path.c_str(),
                 std::strerror(why));
  }
  return ok;
}

std::optional<long> parse_number(const char* text) {
  if (text == nullptr || *text == 0) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // strtol stops at the first character it can't use, so "12x" leaves `end` on the x and is
  // refused; errno catches values too large for a long.
  if (*end != 0 || errno != 0) return std::nullopt;
  return value;
}

}  // namespace tools
