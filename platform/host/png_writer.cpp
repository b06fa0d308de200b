/*
 * Encodes a screen image to PNG in memory through libpng, then hands the bytes to
 * write_whole_file. libpng reaches the output vector and the error string through the pointers
 * registered with it, and its errors jump back into encode_png.
 */
#include "platform/host/png_writer.h"

#include <png.h>

#include "platform/host/output_file.h"

namespace host {
namespace {

extern "C" void append_to_vector(png_structp png, png_bytep data,
                                 png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

extern "C" void flush_nothing(png_structp) {}

// libpng requires that an error handler does not return. The message is copied into the caller's
// string before the jump.
extern "C" void keep_error(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}

extern "C" void ignore_warning(png_structp, png_const_charp) {}

}  // namespace

std::vector<uint8_t> encode_png(const RgbImage& image, std::string& error) {
  std::vector<uint8_t> out;
  out.reserve(64 * 1024);
  error.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error,
                                            &keep_error, &ignore_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    // `png` may be null here, when the first create call failed; libpng accepts that.
    png_destroy_write_struct(&png, nullptr);
    error = "libpng could not start";
    return {};
  }
  // libpng reports its errors by longjmp; nothing with a destructor is
  // created between here and the end.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    // keep_error has already stored libpng's message, so the prefix goes in front of it.
    error = "libpng: " + error;
    return {};
  }
  png_set_write_fn(png, &out, &append_to_vector, &flush_nothing);
  png_set_IHDR(png, info, screen_width, screen_height, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < screen_height; ++y) {
    // Rows are packed at three bytes a pixel: with 320 pixels a row takes 960 bytes, and row 2
    // starts at byte 1920.
    png_write_row(png, image.data() + y * screen_width * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string write_png(const std::string& path, const RgbImage& image) {
  std::string error;
  const std::vector<uint8_t> bytes = encode_png(image, error);
  // Failure is told by the error string, so nothing is created at `path` when the encoding fails.
  if (!error.empty()) return error;
  return write_whole_file(path, bytes);
}

}  // namespace host
