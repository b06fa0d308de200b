// Writing a 320 x 200 picture as an IFF "PBM " file: BMHD, CMAP, DPPS,
// sixteen CRNG, TINY (an 80 x 50 thumbnail) and BODY, compressed with
// ByteRun1 one row at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

inline constexpr int picture_width = 320;
inline constexpr int picture_height = 200;
inline constexpr int picture_pixels = picture_width * picture_height;
inline constexpr int thumbnail_width = 80;
inline constexpr int thumbnail_height = 50;

using Palette = std::array<uint8_t, 768>;  // red, green, blue, 0-255

struct ColourRange {  // a CRNG chunk; the program never cycles colours
  uint8_t low = 0;
  uint8_t high = 0;
};

struct Picture {
  std::vector<uint8_t> pixels;  // 64,000, row by row
  Palette palette{};
  uint8_t transparent_colour = 0;
  std::array<ColourRange, 16> ranges{};
  std::size_t min_fill_run = 3;  // see pack_byterun1
  std::size_t thumbnail_fill_run = 3;
  bool flat_thumbnail = false;  // an 80 x 50 of colour 0
};

// Offsets of the chunks that every picture of ours has at the same place.
inline constexpr int bmhd_offset = 12;
inline constexpr int cmap_offset = 40;
inline constexpr int dpps_offset = 816;
inline constexpr int crng_offset = 934;
inline constexpr int tiny_offset = 1190;

// The thumbnail: each pixel the colour most frequent in its 4 x 4 block.
std::vector<uint8_t> thumbnail(const std::vector<uint8_t>& pixels);

std::vector<uint8_t> write_pbm(const Picture& picture);

// The program finds a picture's palette and pixels by a scan of the file's
// even offsets, at most 5,000 pairs: the first "CM" must be followed by
// "AP", the first "BO" by "DY". Offset of the tag it finds, or -1.
int scan_for_tag(const std::vector<uint8_t>& file, const char first[2],
                 const char second[2]);

// True when that scan finds the CMAP and BODY chunks where they are.
bool program_finds_chunks(const std::vector<uint8_t>& file);

// write_pbm, laid out so that the program's scan finds both chunks: a "CM"
// or "BO" in the palette loses the low two bits of its first byte (which the
// VGA never sees), and a false tag elsewhere (the file's length, the
// thumbnail) is avoided by packing the thumbnail otherwise, at worst flat.
// Empty if no layout works.
std::vector<uint8_t> write_findable_pbm(Picture& picture);

}  // namespace tools

namespace tools {

// Reading a picture back, by walking its chunks: the palette from CMAP and
// the 64,000 pixels from BODY. False when either is missing or short.
bool read_pbm(const std::vector<uint8_t>& file, Picture& picture);

// Offset of the first chunk with this identifier, walking from offset 12;
// -1 if there is none.
int find_chunk(const std::vector<uint8_t>& file, const char id[4]);

}  // namespace tools
