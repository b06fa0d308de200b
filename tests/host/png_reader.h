// Reads the hosts' PNG screenshots back for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct PngImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgb;  // 8-bit red, green, blue, row by row
  std::string error;
};

PngImage read_png(const std::string& path);

}  // namespace host
