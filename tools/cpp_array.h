// Writing constant data as C++ source, and whole files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// "const uint8_t <name>[] = {...};" with 16 bytes a line.
std::string cpp_byte_array(const std::string& name,
                           const std::vector<uint8_t>& bytes);

// False when `path` is no regular file (a folder, a pipe, a device) or
// cannot be read; read_problem(path) says why, in words for "PATH: ".
bool read_file(const std::string& path, std::string& out);
std::string read_problem(const std::string& path);
// read_file, with "PATH: why" on stderr when it fails.
bool read_file_reporting(const std::string& path, std::string& out);

// Writes the whole file or nothing: the data goes to a file beside it,
// renamed over `path` once written and closed. False (with "PATH: cannot
// write: why" on stderr) when that fails, a full disk or the file-size limit
// included; nothing is left behind then.
bool write_file(const std::string& path, const std::string& data);

// A whole decimal number ("12", "-3"), or nothing for anything else.
std::optional<long> parse_number(const char* text);

}  // namespace tools
