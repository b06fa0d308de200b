// Writing an 8-bit palette image as PNG, to look at the pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/iff_pbm.h"

namespace tools {

// False (with a message on stderr) when the file cannot be written.
bool write_png(const std::string& path, const std::vector<uint8_t>& pixels,
               int width, int height, const Palette& palette);

}  // namespace tools
