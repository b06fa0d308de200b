/*
 * Encodes 8-bit indices and a 256-entry palette as a PNG held in a string, and calls write_file
 * only after libpng has finished the image, so an encoding error leaves the path untouched.
 */
#include "tools/png_export.h"

#include <png.h>

#include <cstdio>

#include "tools/cpp_array.h"

namespace tools {

bool write_png(const std::string& path, const std::vector<uint8_t>& pixels,
               int width, int height, const Palette& palette) {
  // Encoded in memory first, then written whole (or not at all).
  std::string data;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // setjmp returns 0 on the first pass; a later libpng error jumps back here and takes this same
  // failure branch.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fprintf(stderr, "%s: PNG error\n", path.c_str());
    return false;
  }
  png_set_write_fn(
      png, &data,
      [](png_structp p, png_bytep bytes, png_size_t size) {
        static_cast<std::string*>(png_get_io_ptr(p))
            ->append(reinterpret_cast<const char*>(bytes), size);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
  }
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // Rows are packed without padding, so pixels must hold width * height bytes: row 2 of a
    // 320-wide picture starts at byte 640.
    png_write_row(png, pixels.data() + static_cast<size_t>(y) * width);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return write_file(path, data);
}

}  // namespace tools
