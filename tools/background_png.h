// The background picture from a PNG: the checks that make it one the
// magazine can show, and its pixels and palette.
//
// The picture is 320 x 200. Its palette is the display's, with fixed roles:
// entry 53 is the paper of the text panel, 9 the ink of the glyphs, 80 to 87
// the cursor's colours. So:
// - a palette image keeps its indices and its palette (at least 88 entries);
//   the text panel, (40, 59) to (303, 194), is all colour 53, and no pixel
//   is painted with the ink's or the cursor's entries;
// - any other PNG may have up to 247 colours: the text panel's one colour
//   becomes the paper, entry 53, the others take the free entries in the
//   order they first appear, and the ink and the cursor keep the colours
//   `reserved` gives them;
// - either way the ink stands out from the paper (a contrast of 4.5 : 1).
#pragma once

#include <string>

#include "tools/iff_pbm.h"
#include "tools/png_import.h"

namespace tools {

inline constexpr int panel_x0 = 40;
inline constexpr int panel_y0 = 59;
inline constexpr int panel_x1 = 303;
inline constexpr int panel_y1 = 194;
inline constexpr int first_cursor_entry = 80;
inline constexpr int last_cursor_entry = 87;
inline constexpr double min_ink_contrast = 4.5;

// True for the entries whose colour belongs to the ink or the cursor.
constexpr bool is_reserved_entry(int i) {
  return i == 9 || (i >= first_cursor_entry && i <= last_cursor_entry);
}

// On a problem returns false and says what is wrong (and at which pixel) in
// `error`, in words that follow "FILE: ". `reserved` gives the ink's and the
// cursor's colours to a picture that has no palette of its own.
bool background_from_png(const PngImage& image, const Palette& reserved,
                         Picture& picture, std::string& error);

// The WCAG contrast ratio of two palette entries (1 to 21).
double contrast_ratio(const Palette& palette, int a, int b);

}  // namespace tools
