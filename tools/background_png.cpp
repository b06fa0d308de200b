/*
 * Turns a decoded PNG into a 320 x 200 picture of palette indices with a 256-colour palette, or
 * explains the problem that stopped it. background_from_png checks the size, then offers a palette
 * image to from_indexed, which keeps indices and colours as they are. If that reading fails, or
 * the image is not indexed, from_rgba builds a new palette from the pixels' colours. Both readers
 * write to the picture only once their own checks have passed. The ink's contrast is measured
 * last, on the finished palette, so a false result can still leave a filled picture behind.
 */
#include "tools/background_png.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "tools/font_sheet.h"

namespace tools {
namespace {

// The ink and the eight cursor entries are taken, which leaves 247; one of those, 53, goes to the
// paper.
constexpr int max_rgb_colours = 256 - 9;  // the paper and every free entry

bool in_panel(int x, int y) {
  return x >= panel_x0 && x <= panel_x1 && y >= panel_y0 && y <= panel_y1;
}

std::string pixel_name(int x, int y) {
  return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

std::string hex_colour(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFF);
  return text;
}

std::string panel_text() {
  return "the text panel, (" + std::to_string(panel_x0) + ", " +
         std::to_string(panel_y0) + ") to (" + std::to_string(panel_x1) + ", " +
         std::to_string(panel_y1) + "),";
}

std::string grouped(size_t n) {
  std::string digits = std::to_string(n);
  // Commas go in from the right, so an insertion never shifts a position still to come: 64000 has
  // 5 digits, `at` starts at 2 and the result is 64,000. With three digits or fewer the loop does
  // not run.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<size_t>(at), ",");
  }
  return digits;
}

bool from_indexed(const PngImage& image, Picture& picture, std::string& error) {
  const int entries = static_cast<int>(image.palette.size() / 3);
  // A smaller palette, say one of 16 colours, is not laid out for the magazine; the caller then
  // reads the image by its colours.
  if (entries <= last_cursor_entry) {
    error = "the palette has " + std::to_string(entries) +
            " entries; it needs at least " +
            std::to_string(last_cursor_entry + 1) +
            ", since entries 9 (ink), 53 (paper) and 80 to 87 (cursor) are "
            "the magazine's";
    return false;
  }
  for (int y = 0; y < picture_height; ++y) {
    for (int x = 0; x < picture_width; ++x) {
      const uint8_t c =
          image.indices[static_cast<size_t>(y * picture_width + x)];
      if (in_panel(x, y) && c != paper_colour) {
        error = pixel_name(x, y) + " is colour " + std::to_string(c) + "; " +
                panel_text() + " is all paper, colour 53";
        return false;
      }
      if (is_reserved_entry(c)) {
        error = pixel_name(x, y) + " is colour " + std::to_string(c) +
                ", which is reserved: entry 9 is the ink, 80 to 87 the "
                "cursor's colours";
        return false;
      }
      if (c >= entries) {
        error = pixel_name(x, y) + " is colour " + std::to_string(c) +
                ", past the palette's " + std::to_string(entries) + " entries";
        return false;
      }
    }
  }
  picture.pixels = image.indices;
  // The PNG's palette may have fewer than 256 entries: the rest stay black, and no pixel uses
  // them.
  picture.palette.fill(0);
  std::copy(image.palette.begin(), image.palette.end(),
            picture.palette.begin());
  return true;
}

bool from_rgba(const PngImage& image, const Palette& reserved, Picture& picture,
               std::string& error) {
  const auto colour_at = [&](int x, int y, uint8_t& alpha) {
    const uint8_t* p =
        &image.rgba[static_cast<size_t>(y * picture_width + x) * 4];
    alpha = p[3];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  };
  uint8_t alpha = 0;
  // The panel's top left pixel defines the paper, and the loop holds the rest of the panel to it.
  // A pixel outside the panel with the same colour shares entry 53, since the map is keyed by
  // colour alone.
  const uint32_t paper = colour_at(panel_x0, panel_y0, alpha);
  std::unordered_map<uint32_t, uint8_t> index_of{{paper, paper_colour}};
  std::vector<uint32_t> order;  // the other colours, as they first appear
  size_t colours = 1;
  for (int y = 0; y < picture_height; ++y) {
    for (int x = 0; x < picture_width; ++x) {
      const uint32_t c = colour_at(x, y, alpha);
      if (alpha != 0xFF) {
        error = pixel_name(x, y) + " is transparent (alpha " +
                std::to_string(alpha) + "); the background is opaque";
        return false;
      }
      if (in_panel(x, y) && c != paper) {
        error = pixel_name(x, y) + " is " + hex_colour(c) + "; " +
                panel_text() + " is one colour, the paper, " +
                hex_colour(paper) + " at " + pixel_name(panel_x0, panel_y0);
        return false;
      }
      // emplace succeeds only for a colour not seen before; the 0 is a placeholder until the
      // entries are given out below.
      if (index_of.emplace(c, 0).second) {
        ++colours;
        order.push_back(c);
      }
    }
  }
  // This has to come before the entries are given out: with at most 246 colours besides the paper,
  // the last one lands on entry 255 and still fits a byte.
  if (colours > max_rgb_colours) {
    error = grouped(colours) + " colours; a background has at most " +
            std::to_string(max_rgb_colours) +
            " (the paper and 246 others: entries 9 and 80 to 87 are the ink's "
            "and the cursor's)";
    return false;
  }
  picture.palette.fill(0);
  for (int i = 0; i < 256; ++i) {
    if (!is_reserved_entry(i)) continue;
    for (int k = 0; k < 3; ++k)
      picture.palette[i * 3 + k] = reserved[i * 3 + k];
  }
  const auto put = [&](int entry, uint32_t c) {
    picture.palette[entry * 3] = static_cast<uint8_t>(c >> 16);
    picture.palette[entry * 3 + 1] = static_cast<uint8_t>(c >> 8);
    picture.palette[entry * 3 + 2] = static_cast<uint8_t>(c);
  };
  put(paper_colour, paper);
  int next = 0;
  // Walks the free entries upwards: the first nine colours get 0 to 8, the tenth gets 10 because 9
  // is the ink's, and 53 and 80 to 87 are passed over in the same way.
  for (uint32_t c : order) {
    while (next == paper_colour || is_reserved_entry(next)) ++next;
    index_of[c] = static_cast<uint8_t>(next);
    put(next, c);
    ++next;
  }
  picture.pixels.resize(picture_pixels);
  for (int y = 0; y < picture_height; ++y) {
    for (int x = 0; x < picture_width; ++x) {
      picture.pixels[static_cast<size_t>(y * picture_width + x)] =
          index_of[colour_at(x, y, alpha)];
    }
  }
  return true;
}

}  // namespace

double contrast_ratio(const Palette& palette, int a, int b) {
  const auto luminance = [&](int i) {
    const auto channel = [](uint8_t v) {
      const double c = v / 255.0;
      // Undoes the sRGB curve, since luminance is a weighted sum of linear light.
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(palette[i * 3]) +
           0.7152 * channel(palette[i * 3 + 1]) +
           0.0722 * channel(palette[i * 3 + 2]);
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  // The lighter entry goes on top, so the order of a and b does not matter; white and black give
  // 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool background_from_png(const PngImage& image, const Palette& reserved,
                         Picture& picture, std::string& error) {
  if (image.width != picture_width || image.height != picture_height) {
    error = std::to_string(image.width) + " x " + std::to_string(image.height) +
            " pixels; the background is " + std::to_string(picture_width) +
            " x " + std::to_string(picture_height);
    return false;
  }
  // A palette image keeps its indices when it is laid out on the magazine's
  // palette (the panel in entry 53, the reserved entries unused, nothing
  // transparent); any other is read by its colours, like an RGB one.
  bool ok = false;
  if (image.indexed) {
    const size_t entries = image.palette.size() / 3;
    for (size_t i = 0; i < image.indices.size(); ++i) {
      // An index without a colour is an error for either reading, so it is caught here, before the
      // palette is used to look up pixels.
      if (image.indices[i] >= entries) {
        const int x = static_cast<int>(i % picture_width);
        const int y = static_cast<int>(i / picture_width);
        error = pixel_name(x, y) + " is colour " +
                std::to_string(image.indices[i]) + ", past the palette's " +
                std::to_string(entries) + " entries";
        return false;
      }
    }
    PngImage as_rgba = image;
    as_rgba.indexed = false;
    as_rgba.rgba = rgba_of_indexed(image);
    bool opaque = true;
    for (size_t i = 3; i < as_rgba.rgba.size(); i += 4) {
      opaque = opaque && as_rgba.rgba[i] == 0xFF;
    }
    // This message is dropped: a failed indexed reading only means that the colours decide, and
    // from_rgba reports its own problem.
    std::string indexed_error;
    ok = opaque && from_indexed(image, picture, indexed_error);
    if (!ok) ok = from_rgba(as_rgba, reserved, picture, error);
  } else {
    ok = from_rgba(image, reserved, picture, error);
  }
  if (!ok) return false;
  const double contrast =
      contrast_ratio(picture.palette, ink_colour, paper_colour);
  if (contrast < min_ink_contrast) {
    const auto rgb = [&](int i) {
      return hex_colour((uint32_t{picture.palette[i * 3]} << 16) |
                        (uint32_t{picture.palette[i * 3 + 1]} << 8) |
                        picture.palette[i * 3 + 2]);
    };
    char ratio[16];
    std::snprintf(ratio, sizeof ratio, "%.1f", contrast);
    error = "the ink (entry 9, " + rgb(ink_colour) +
            ") on the paper (entry 53, " + rgb(paper_colour) +
            ") has a contrast of " + ratio +
            " : 1; the text needs at least 4.5 : 1";
    return false;
  }
  return true;
}

}  // namespace tools
