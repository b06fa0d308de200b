/*
 * Reads the glyphs back from a drawn font sheet and writes them as text art. glyphs_from_png first
 * reduces the image to one ink flag per pixel, then checks that each ink pixel lies in the cell of
 * a byte that has a glyph, and only then cuts the cells out. glyphs_text writes the header and row
 * layout that parse_glyphs accepts.
 */
#include "tools/font_png.h"

#include <cstdio>

#include "tools/iff_pbm.h"
#include "tools/mazovia.h"

namespace tools {
namespace {

std::string pixel_name(int x, int y) {
  return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

std::string byte_name(int b) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", b & 0xFF);
  return text;
}

// Five rows of 53 make 265 cells for 256 bytes: the last row starts at byte 212, so its columns
// from 44 on belong to no byte.
constexpr int cell_rows = 5;

}  // namespace

bool glyphs_from_png(const PngImage& image, std::vector<Glyph>& glyphs,
                     std::string& error) {
  if (image.width != picture_width || image.height != picture_height) {
    error = std::to_string(image.width) + " x " + std::to_string(image.height) +
            " pixels; the font sheet is 320 x 200";
    return false;
  }
  // Ink or paper, pixel by pixel.
  std::vector<bool> ink(picture_pixels);
  const auto rgb = [&](size_t i) {
    const uint8_t* p = &image.rgba[i * 4];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  };
  const size_t last = picture_pixels - 1;
  // The cells cover only 318 x 40 pixels, so the bottom right pixel lies outside them and can
  // stand for the paper. A palette image is judged by its indices and doesn't use this value.
  const uint32_t paper = image.indexed ? 0 : rgb(last);
  int ink_colour_seen = -1;
  for (size_t i = 0; i < ink.size(); ++i) {
    const int x = static_cast<int>(i % picture_width);
    const int y = static_cast<int>(i / picture_width);
    if (image.indexed) {
      const uint8_t c = image.indices[i];
      if (c != paper_colour && c != ink_colour) {
        error = pixel_name(x, y) + " is colour " + std::to_string(c) +
                "; the font sheet is ink, colour 9, on paper, colour 53";
        return false;
      }
      ink[i] = c == ink_colour;
      continue;
    }
    const uint32_t c = rgb(i);
    if (c == paper) continue;
    // The first colour that differs from the paper becomes the ink, and any third colour is an
    // error. A colour has 24 bits, so it fits an int and never equals the -1 that means none seen
    // yet.
    if (ink_colour_seen < 0) ink_colour_seen = static_cast<int>(c);
    if (static_cast<int>(c) != ink_colour_seen) {
      char text[64];
      std::snprintf(text, sizeof text, " is #%06X; the ink is #%06X",
                    static_cast<unsigned>(c),
                    static_cast<unsigned>(ink_colour_seen));
      error = pixel_name(x, y) + text +
              " and the paper that of pixel (319, 199): the font sheet has two "
              "colours";
      return false;
    }
    ink[i] = true;
  }
  glyphs.clear();
  for (size_t i = 0; i < ink.size(); ++i) {
    if (!ink[i]) continue;
    const int x = static_cast<int>(i % picture_width);
    const int y = static_cast<int>(i / picture_width);
    const int row = y / glyph_height;
    const int column = x / glyph_width;
    // Pixel (13, 9) is in column 2 of row 1, so it belongs to byte 1 * 53 + 2 = 55.
    const int b = row * cells_per_row + column;
    if (row >= cell_rows || column >= cells_per_row || b > 255) {
      error = pixel_name(x, y) +
              " is ink outside the cells (5 rows of 53 "
              "cells of 6 x 8 from the top left)";
      return false;
    }
    if (!has_glyph(static_cast<uint8_t>(b))) {
      error = pixel_name(x, y) + " is ink in the cell of byte " + byte_name(b) +
              ", which has no glyph";
      return false;
    }
  }
  // Glyphs come out in byte order, and a cell left blank still yields a glyph, one without ink.
  for (int b = 0; b < 256; ++b) {
    if (!has_glyph(static_cast<uint8_t>(b))) continue;
    Glyph glyph;
    glyph.byte = static_cast<uint8_t>(b);
    const int x0 = (b % cells_per_row) * glyph_width;
    const int y0 = (b / cells_per_row) * glyph_height;
    for (int y = 0; y < glyph_height; ++y) {
      for (int x = 0; x < glyph_width; ++x) {
        glyph.ink[y][x] =
            ink[static_cast<size_t>((y0 + y) * picture_width + x0 + x)];
      }
    }
    glyphs.push_back(glyph);
  }
  return true;
}

std::string glyphs_text(const std::vector<Glyph>& glyphs) {
  std::string out =
      "# Made from a PNG font sheet by dm_font_from_png: \"#\" ink, \".\" "
      "paper.\n";
  for (const Glyph& glyph : glyphs) {
    // The character after the byte value is required: parse_glyphs compares it with the byte and
    // refuses a mismatch.
    out += "\n== " + byte_name(glyph.byte) + " " +
           utf8_from_mazovia(std::vector<uint8_t>{glyph.byte}) + "\n";
    for (const auto& row : glyph.ink) {
      for (bool on : row) out += on ? '#' : '.';
      out += '\n';
    }
  }
  return out;
}

}  // namespace tools
