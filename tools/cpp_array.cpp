#include "tools/cpp_array.h"

#include <cstdio>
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

bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

bool write_file(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace tools
