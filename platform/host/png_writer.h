// Screenshots: the 320 x 200 screen as an 8-bit RGB PNG, through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/screen_image.h"

namespace host {

// The PNG file's bytes; empty if libpng failed (`error` says why).
std::vector<uint8_t> encode_png(const RgbImage& image, std::string& error);

// Writes the whole file or nothing (a partial file is removed); returns ""
// or the reason.
std::string write_png(const std::string& path, const RgbImage& image);

}  // namespace host
