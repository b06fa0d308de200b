/*
 * Reads a PNG through libpng into palette indices or 8-bit RGBA, and turns indices into RGBA on
 * request. read_png makes the cheap refusals first, then gives libpng a ReadState, through which
 * on_error passes its message out before jumping back to the setjmp branch that cleans up. The
 * transformations depend on the header and must be set before png_read_update_info fixes the row
 * layout.
 */
#include "tools/png_import.h"

#include <png.h>

#include <cstdio>

#include "tools/cpp_array.h"

namespace tools {
namespace {

struct ReadState {
  std::string* error;
  std::vector<png_bytep> rows;  // here, not on the stack the jump leaves
};

// libpng forbids an error handler to return, hence the jump. The message is stored in a statement
// of its own, so its temporary string is destroyed before the jump.
[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
  *state->error = std::string("not a valid PNG file (") + message + ")";
  png_longjmp(png, 1);
}

// An empty handler keeps libpng's default one from printing warnings to stderr.
void on_warning(png_structp, png_const_charp) {}

}  // namespace

bool read_png(const std::string& path, PngImage& image, std::string& error) {
  if (const std::string problem = read_problem(path); !problem.empty()) {
    error = problem;
    return false;
  }
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot read";
    return false;
  }
  unsigned char signature[8] = {};
  if (std::fread(signature, 1, 8, file) != 8 ||
      png_sig_cmp(signature, 0, 8) != 0) {
    std::fclose(file);
    error = "not a PNG file";
    return false;
  }
  ReadState state{&error, {}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state,
                                           on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    // After a jump on_error has already filled error, so only a failed allocation gets its text
    // here.
    if (png == nullptr || info == nullptr) error = "out of memory";
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  // The signature check has already consumed 8 bytes of the file, so libpng must not look for them
  // again.
  png_set_sig_bytes(png, 8);
  // A picture of 320 x 200 is all we take; far larger claims are refused
  // before any memory is given to them.
  png_set_user_limits(png, 4096, 4096);
  png_read_info(png, info);
  const int colour_type = png_get_color_type(png, info);
  const int bit_depth = png_get_bit_depth(png, info);
  image = PngImage{};
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
  int channels = 4;
  if (image.indexed) {
    if (bit_depth < 8) png_set_packing(png);
    channels = 1;
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) != 0) {
      for (int i = 0; i < count; ++i) {
        image.palette.push_back(colours[i].red);
        image.palette.push_back(colours[i].green);
        image.palette.push_back(colours[i].blue);
      }
    }
    image.palette_alpha.assign(static_cast<size_t>(count), 0xFF);
    png_bytep alpha = nullptr;
    int alphas = 0;
    if (png_get_tRNS(png, info, &alpha, &alphas, nullptr) != 0) {
      for (int i = 0; i < alphas && i < count; ++i) {
        image.palette_alpha[static_cast<size_t>(i)] = alpha[i];
      }
    }
  } else {
    // These four bring grey, 16-bit and alpha-less pictures alike to 4 bytes a pixel, with tRNS
    // transparency turned into alpha and 255 filled in where there is none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  std::vector<uint8_t>& pixels = image.indexed ? image.indices : image.rgba;
  pixels.assign(static_cast<size_t>(image.width) * image.height * channels, 0);
  state.rows.resize(static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    state.rows[static_cast<size_t>(y)] =
        pixels.data() + static_cast<size_t>(y) * image.width * channels;
  }
  png_read_image(png, state.rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

std::vector<uint8_t> rgba_of_indexed(const PngImage& image) {
  std::vector<uint8_t> rgba(image.indices.size() * 4, 0);
  const size_t entries = image.palette.size() / 3;
  for (size_t i = 0; i < image.indices.size(); ++i) {
    const size_t c = image.indices[i];
    // The buffer starts as zeros, so writing alpha alone gives opaque black: index 20 with a
    // 16-entry palette becomes 0, 0, 0, 255.
    if (c >= entries) {
      rgba[i * 4 + 3] = 0xFF;
      continue;
    }
    for (size_t k = 0; k < 3; ++k) rgba[i * 4 + k] = image.palette[c * 3 + k];
    rgba[i * 4 + 3] =
        c < image.palette_alpha.size() ? image.palette_alpha[c] : 0xFF;
  }
  return rgba;
}

}  // namespace tools
