// Writing constant data as C++ source, and whole files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// "const uint8_t <name>[] = {...};" with 16 bytes a line.
std::string cpp_byte_array(const std::string& name,
                           const std::vector<uint8_t>& bytes);

bool read_file(const std::string& path, std::string& out);
// False (with a message on stderr) when the file cannot be written.
bool write_file(const std::string& path, const std::string& data);

}  // namespace tools
