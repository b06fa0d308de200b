#include "tools/pictures/background.h"

#include <algorithm>
#include <string_view>

#include "tools/iff_pbm.h"
#include "tools/mazovia.h"
#include "tools/pictures/palette.h"

namespace pictures {
namespace {

constexpr int width = tools::picture_width;
constexpr int height = tools::picture_height;

class Canvas {
 public:
  Canvas() : pixels_(tools::picture_pixels, 0) {}
  void set(int x, int y, uint8_t c) {
    if (x >= 0 && x < width && y >= 0 && y < height) pixels_[index(x, y)] = c;
  }
  uint8_t get(int x, int y) const { return pixels_[index(x, y)]; }
  void fill(Box b, uint8_t c) {
    for (int y = b.y0; y <= b.y1; ++y) {
      for (int x = b.x0; x <= b.x1; ++x) set(x, y, c);
    }
  }
  void outline(Box b, uint8_t c) {
    for (int x = b.x0; x <= b.x1; ++x) set(x, b.y0, c), set(x, b.y1, c);
    for (int y = b.y0; y <= b.y1; ++y) set(b.x0, y, c), set(b.x1, y, c);
  }
  // A raised bevel: light on the top and left edges, dark on the others.
  void bevel(Box b, uint8_t light, uint8_t dark) {
    for (int x = b.x0; x <= b.x1; ++x) set(x, b.y0, light), set(x, b.y1, dark);
    for (int y = b.y0 + 1; y < b.y1; ++y)
      set(b.x0, y, light), set(b.x1, y, dark);
  }
  std::vector<uint8_t> take() { return std::move(pixels_); }

 private:
  static size_t index(int x, int y) {
    return static_cast<size_t>(y) * width + static_cast<size_t>(x);
  }
  std::vector<uint8_t> pixels_;
};

// A small deterministic noise source for the stars and the texture.
uint32_t hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

// 4 x 4 ordered dither threshold, 0-15.
int bayer(int x, int y) {
  static constexpr int m[4][4] = {
      {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return m[y & 3][x & 3];
}

// A ramp position in sixteenths, dithered to an entry.
uint8_t dithered(Ramp r, int sixteenths, int x, int y) {
  return r.at(sixteenths / 16 + (sixteenths % 16 > bayer(x, y) ? 1 : 0));
}

const tools::Glyph* glyph_for(const std::vector<tools::Glyph>& glyphs,
                              uint8_t b) {
  for (const tools::Glyph& g : glyphs) {
    if (g.byte == b) return &g;
  }
  return nullptr;
}

// Small text in the sheet's own glyphs, with a one-pixel shadow.
void draw_text(Canvas& canvas, const std::vector<tools::Glyph>& glyphs, int x,
               int y, std::string_view utf8, uint8_t colour, uint8_t shadow) {
  const auto bytes = tools::mazovia_from_utf8(utf8);
  if (!bytes) return;
  for (int pass = 0; pass < 2; ++pass) {
    int pen = x;
    for (uint8_t b : *bytes) {
      if (const tools::Glyph* g = glyph_for(glyphs, b)) {
        for (int gy = 0; gy < tools::glyph_height; ++gy) {
          for (int gx = 0; gx < tools::glyph_width; ++gx) {
            if (!g->ink[gy][gx]) continue;
            if (pass == 0) {
              canvas.set(pen + gx + 1, y + gy + 1, shadow);
            } else {
              canvas.set(pen + gx, y + gy, colour);
            }
          }
        }
      }
      pen += tools::glyph_width;
    }
  }
}

int text_width(std::string_view utf8) {
  const auto bytes = tools::mazovia_from_utf8(utf8);
  return bytes ? static_cast<int>(bytes->size()) * tools::glyph_width : 0;
}

// The masthead's sky: night blue at the top, dusk violet towards the frame,
// with a sprinkle of stars.
void draw_sky(Canvas& canvas) {
  for (int y = 0; y < masthead_rows; ++y) {
    const int level = y * (sky.count - 1) * 16 / (masthead_rows - 1);
    for (int x = 0; x < width; ++x) {
      canvas.set(x, y, dithered(sky, level, x, y));
    }
  }
  for (uint32_t i = 0; i < 70; ++i) {
    const uint32_t h = hash(i * 2654435761u + 17);
    const int x = static_cast<int>(h % width);
    const int y = static_cast<int>((h >> 9) % 44);
    const int bright = static_cast<int>((h >> 20) % 3);
    canvas.set(x, y, ember.at(13 + bright));
    if (bright == 2) {  // the brightest get a small cross
      canvas.set(x - 1, y, ember.at(8));
      canvas.set(x + 1, y, ember.at(8));
      canvas.set(x, y - 1, ember.at(8));
      canvas.set(x, y + 1, ember.at(8));
    }
  }
}

// The title's letters, 7 x 9 cells of strokes two cells thick.
struct LogoLetter {
  char letter;
  const char* rows[9];
};
constexpr LogoLetter logo_letters[] = {
    {'T',
     {"#######", "#######", "..###..", "..###..", "..###..", "..###..",
      "..###..", "..###..", "..###.."}},
    {'O',
     {".#####.", "#######", "##...##", "##...##", "##...##", "##...##",
      "##...##", "#######", ".#####."}},
    {'R',
     {"######.", "#######", "##...##", "##...##", "######.", "#####..",
      "##.###.", "##..###", "##...##"}},
    {'M',
     {"##...##", "###.###", "#######", "##.#.##", "##.#.##", "##...##",
      "##...##", "##...##", "##...##"}},
    {'I',
     {"#######", "#######", "..###..", "..###..", "..###..", "..###..",
      "..###..", "#######", "#######"}},
    {'E',
     {"#######", "#######", "##.....", "##.....", "######.", "######.",
      "##.....", "#######", "#######"}},
    {'L',
     {"##.....", "##.....", "##.....", "##.....", "##.....", "##.....",
      "##.....", "#######", "#######"}},
};

// The title in large letters: each cell a 4 x 4 block, the rows slanted to
// the right, a chrome-gold face (pale sky above a dark horizon line, warm
// gold below), a dark rim and a four-step extrusion to the lower right.
void draw_title(Canvas& canvas, std::string_view title, int y0) {
  constexpr int scale = 4;
  constexpr int letter_gap = 3;
  constexpr int cols = 7;
  constexpr int rows = 9;
  constexpr int h = rows * scale;
  constexpr int slant = 3;  // rows per pixel of slant
  const int letters = static_cast<int>(title.size());
  const int w = letters * cols * scale + (letters - 1) * letter_gap + h / slant;
  const int x0 = (width - w) / 2;
  std::vector<bool> face(static_cast<size_t>(width * height), false);
  const auto is_face = [&](int x, int y) {
    return x >= 0 && x < width && y >= 0 && y < height &&
           face[static_cast<size_t>(y * width + x)];
  };
  for (int i = 0; i < letters; ++i) {
    const LogoLetter* art = nullptr;
    for (const LogoLetter& l : logo_letters) {
      if (l.letter == title[i]) art = &l;
    }
    if (art == nullptr) continue;
    const int lx = x0 + i * (cols * scale + letter_gap);
    for (int y = 0; y < h; ++y) {
      const int shift = (h - 1 - y) / slant;
      for (int x = 0; x < cols * scale; ++x) {
        if (art->rows[y / scale][x / scale] != '#') continue;
        face[static_cast<size_t>((y0 + y) * width + lx + x + shift)] = true;
      }
    }
  }
  for (int d = 4; d >= 1; --d) {
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) {
        if (is_face(x, y)) canvas.set(x + d, y + d, dusk.at(1 + 2 * (4 - d)));
      }
    }
  }
  for (int y = y0 - 1; y <= y0 + h; ++y) {
    for (int x = x0 - 1; x <= x0 + w; ++x) {
      if (is_face(x, y)) continue;
      if (is_face(x - 1, y) || is_face(x + 1, y) || is_face(x, y - 1) ||
          is_face(x, y + 1)) {
        canvas.set(x, y, gold.at(0));
      }
    }
  }
  for (int y = y0; y < y0 + h; ++y) {
    const int t = (y - y0) * 32 / h;  // 0..31
    const int level = t < 15 ? 31 - t / 2 : t < 17 ? 6 : 27 - (t - 17) * 3 / 2;
    for (int x = x0; x < x0 + w; ++x) {
      if (!is_face(x, y)) continue;
      int shade = level;
      if (!is_face(x, y - 1) || !is_face(x - 1, y)) shade += 4;  // lit edge
      if (!is_face(x, y + 1) || !is_face(x + 1, y)) shade -= 5;  // shaded edge
      canvas.set(x, y, dithered(gold, shade * 16, x, y));
    }
  }
}

// The first and last rows of a glyph that hold ink.
struct InkRows {
  int first = 0;
  int last = tools::glyph_height - 1;
};

InkRows ink_rows(const tools::Glyph& glyph) {
  InkRows rows{tools::glyph_height, -1};
  for (int gy = 0; gy < tools::glyph_height; ++gy) {
    for (int gx = 0; gx < tools::glyph_width; ++gx) {
      if (!glyph.ink[gy][gx]) continue;
      rows.first = std::min(rows.first, gy);
      rows.last = std::max(rows.last, gy);
    }
  }
  if (rows.last < 0) return {};
  return rows;
}

// A round badge with "nr 1" for the masthead's right, and the group's "B"
// in a diamond on the left.
void draw_badges(Canvas& canvas, const std::vector<tools::Glyph>& glyphs) {
  const int cx = 294, cy = 22, r = 17;
  for (int y = cy - r - 1; y <= cy + r + 1; ++y) {
    for (int x = cx - r - 1; x <= cx + r + 1; ++x) {
      const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (d2 <= r * r) {
        const int glow = 15 - d2 * 10 / (r * r) - (y - cy + r) / 8;
        canvas.set(x, y, ember.at(glow));
      } else if (d2 <= (r + 1) * (r + 1)) {
        canvas.set(x, y, gold.at(6));
      }
    }
  }
  draw_text(canvas, glyphs, cx - 6, cy - 10, "nr", dusk.at(3), ember.at(15));
  // The issue number, three times the glyph's width and twice its height,
  // from its first row of ink.
  if (const tools::Glyph* one = glyph_for(glyphs, '1')) {
    const InkRows ink = ink_rows(*one);
    for (int gy = ink.first; gy <= ink.last; ++gy) {
      const int y = cy - 1 + (gy - ink.first) * 2;
      for (int gx = 0; gx < 5; ++gx) {
        if (!one->ink[gy][gx]) continue;
        canvas.fill({cx - 7 + gx * 3, y, cx - 5 + gx * 3, y + 1}, dusk.at(2));
      }
    }
  }
  const int dx = 24, dy = 22, s = 17;
  for (int y = dy - s - 1; y <= dy + s + 1; ++y) {
    for (int x = dx - s - 1; x <= dx + s + 1; ++x) {
      const int d = (x > dx ? x - dx : dx - x) + (y > dy ? y - dy : dy - y);
      if (d <= s) {
        canvas.set(x, y, steel.at(4 + (s - d) / 2 - (y - dy) / 6));
      } else if (d == s + 1) {
        canvas.set(x, y, gold.at(8));
      }
    }
  }
  // The group's letter, three times the glyph's size, centred on the
  // diamond.
  if (const tools::Glyph* b = glyph_for(glyphs, 'B')) {
    const InkRows ink = ink_rows(*b);
    const int top = dy - ((ink.last - ink.first + 1) * 3) / 2;
    for (int gy = ink.first; gy <= ink.last; ++gy) {
      const int row = gy - ink.first;
      const int y = top + row * 3;
      for (int gx = 0; gx < 5; ++gx) {
        if (!b->ink[gy][gx]) continue;
        canvas.fill({dx - 7 + gx * 3, y, dx - 5 + gx * 3, y + 2},
                    gold.at(26 - row * 2));
      }
    }
  }
}

// Behind the frame: dark slate, lighter near the masthead, crossed by faint
// diagonal grooves.
void draw_body(Canvas& canvas) {
  for (int y = masthead_rows; y < height; ++y) {
    const int level = (height - 1 - y) * 9 * 16 / (height - masthead_rows);
    for (int x = 0; x < width; ++x) {
      uint8_t c = dithered(slate, level + 16, x, y);
      if ((x + y) % 12 == 0) c = slate.at(c - slate.first + 3);
      if ((x - y + 1200) % 12 == 6) c = slate.at(c - slate.first - 1);
      canvas.set(x, y, c);
    }
  }
  // The line between masthead and body.
  for (int x = 0; x < width; ++x) {
    canvas.set(x, masthead_rows - 3, gold.at(10));
    canvas.set(x, masthead_rows - 2, gold.at(22));
    canvas.set(x, masthead_rows - 1, gold.at(6));
  }
}

// The panel's frame: four steel lines, raised, with a shadow cast onto the
// body at the right and bottom.
void draw_frame(Canvas& canvas) {
  const Box m = panel_margin;
  for (int y = m.y0 + 4; y < height; ++y) {
    for (int x = m.x1 + 5; x <= m.x1 + 7; ++x) canvas.set(x, y, slate.at(0));
  }
  Box outer{m.x0 - 4, m.y0 - 4, m.x1 + 4, m.y1 + 4};
  canvas.outline(outer, steel.at(0));
  canvas.bevel({outer.x0 + 1, outer.y0 + 1, outer.x1 - 1, outer.y1 - 1},
               steel.at(14), steel.at(5));
  canvas.outline({outer.x0 + 2, outer.y0 + 2, outer.x1 - 2, outer.y1 - 2},
                 steel.at(10));
  canvas.bevel({outer.x0 + 3, outer.y0 + 3, outer.x1 - 3, outer.y1 - 3},
               steel.at(3), steel.at(12));
  canvas.fill(m, paper);
}

// A button with an arrow: its outline on the given box, the inside a raised
// steel face, the arrow in gold.
void draw_button(Canvas& canvas, Box b, bool up) {
  canvas.outline(b, steel.at(0));
  const Box inside{b.x0 + 1, b.y0 + 1, b.x1 - 1, b.y1 - 1};
  for (int y = inside.y0; y <= inside.y1; ++y) {
    const int level =
        (inside.y1 - y) * 8 * 16 / (inside.y1 - inside.y0) + 4 * 16;
    for (int x = inside.x0; x <= inside.x1; ++x) {
      canvas.set(x, y, dithered(steel, level, x, y));
    }
  }
  canvas.bevel(inside, steel.at(15), steel.at(2));
  canvas.bevel({inside.x0 + 1, inside.y0 + 1, inside.x1 - 1, inside.y1 - 1},
               steel.at(11), steel.at(4));
  // The arrow: a head of 9 rows over a shaft of 11, centred, with a shadow
  // one pixel to the lower right.
  const int cx0 = (b.x0 + b.x1) / 2;  // the centre lies between cx0 and cx0+1
  constexpr int head = 9;
  constexpr int shaft = 11;
  const int top = (b.y0 + b.y1) / 2 - (head + shaft) / 2;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < head + shaft; ++i) {
      const int row = up ? top + i : top + head + shaft - 1 - i;
      const int half = i < head ? i : 2;
      for (int x = cx0 - half; x <= cx0 + 1 + half; ++x) {
        if (pass == 0) {
          canvas.set(x + 1, row + 1, steel.at(1));
        } else {
          const int shade = 28 - i / 2 + (x == cx0 - half ? 3 : 0);
          canvas.set(x, row, gold.at(shade));
        }
      }
    }
  }
}

// A round steel rivet, 5 x 5, lit from the top left.
void draw_rivet(Canvas& canvas, int cx, int cy) {
  static constexpr const char* art[5] = {".oOo.", "oOWOo", "OWOOd", "oOOdd",
                                         ".ddd."};
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) {
      const char c = art[y][x];
      if (c == '.') continue;
      const int level = c == 'W' ? 15 : c == 'O' ? 10 : c == 'o' ? 7 : 2;
      canvas.set(cx - 2 + x, cy - 2 + y, steel.at(level));
    }
  }
}

// A cut gem between the two buttons: gold facets in a diamond.
void draw_gem(Canvas& canvas, int cx, int cy, int r) {
  for (int y = -r; y <= r; ++y) {
    for (int x = -r; x <= r; ++x) {
      const int d = (x < 0 ? -x : x) + (y < 0 ? -y : y);
      if (d > r) continue;
      int level = d == r               ? 2
                  : (x <= 0 && y <= 0) ? 28
                  : (x > 0 && y < 0)   ? 20
                  : (x <= 0)           ? 14
                                       : 8;
      if (d < r / 3) level += 3;
      canvas.set(cx + x, cy + y, gold.at(level));
    }
  }
}

}  // namespace

std::vector<uint8_t> draw_background(const std::vector<tools::Glyph>& glyphs) {
  Canvas canvas;
  draw_sky(canvas);
  draw_body(canvas);
  draw_badges(canvas, glyphs);
  draw_title(canvas, "TORMIEL", 3);
  const std::string_view subtitle =
      "magazyn dyskowy grupy Brenvolt - kwiecień 1995";
  draw_text(canvas, glyphs, (width - text_width(subtitle)) / 2, 42, subtitle,
            gold.at(30), dusk.at(0));
  draw_frame(canvas);
  draw_button(canvas, up_button, true);
  draw_button(canvas, down_button, false);
  draw_gem(canvas, 11, 124, 7);
  for (int y : {64, 184}) draw_rivet(canvas, 11, y);
  draw_rivet(canvas, 315, 64);
  draw_rivet(canvas, 315, 184);
  return canvas.take();
}

}  // namespace pictures
