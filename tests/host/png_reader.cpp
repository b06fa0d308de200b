/*
 * Decodes a PNG file through libpng's simplified API; on failure error holds libpng's message and
 * the other fields may already be filled, so callers check error first.
 */
#include "tests/host/png_reader.h"

#include <png.h>

#include <cstring>

namespace host {

PngImage read_png(const std::string& path) {
  PngImage result;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    result.error = image.message;
    return result;
  }
  // Set before the buffer is sized, since PNG_IMAGE_SIZE follows the format: three bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  result.width = image.width;
  result.height = image.height;
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) {
    result.error = image.message;
  }
  png_image_free(&image);
  return result;
}

}  // namespace host
