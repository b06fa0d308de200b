// Reading a PNG as a paint program saved it: palette images as their indices
// and palette, every other kind as 8-bit red, green, blue and alpha.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct PngImage {
  int width = 0;
  int height = 0;
  bool indexed = false;                // a palette image (colour type 3)
  std::vector<uint8_t> indices;        // indexed: one byte a pixel
  std::vector<uint8_t> palette;        // indexed: 3 bytes an entry, as in PLTE
  std::vector<uint8_t> palette_alpha;  // indexed: tRNS, an entry each (255
                                       // for the entries it leaves out)
  std::vector<uint8_t> rgba;           // otherwise: 4 bytes a pixel
};

// False with the reason in `error` (libpng's words, or why the file cannot
// be read) when the file is missing, no file, or is no valid PNG.
bool read_png(const std::string& path, PngImage& image, std::string& error);

// A palette image as 8-bit red, green, blue and alpha (the palette's
// transparency included); an entry past the palette is black.
std::vector<uint8_t> rgba_of_indexed(const PngImage& image);

}  // namespace tools
