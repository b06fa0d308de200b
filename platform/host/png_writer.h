// Screenshots: the 320 x 200 screen as an 8-bit RGB PNG, through libpng.
#pragma once

#include <string>

#include "platform/host/screen_image.h"

namespace host {

// Returns "" or an error naming the file.
std::string write_png(const std::string& path, const RgbImage& image);

}  // namespace host
