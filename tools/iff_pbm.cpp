/*
 * Builds an IFF picture as a byte vector and reads it back. write_pbm gathers the chunks behind
 * the form type and puts FORM and the length in front at the end, when the length is known.
 * write_findable_pbm calls it with one thumbnail setting after another until program_finds_chunks
 * sees the even-offset scan and the walk of the chunks agree. read_pbm relies on the same walk,
 * find_chunk.
 */
#include "tools/iff_pbm.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "tools/byterun1.h"

namespace tools {
namespace {

// High byte first: 320 goes out as 0x01 0x40.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}

void put_id(std::vector<uint8_t>& out, std::string_view id) {
  out.insert(out.end(), id.begin(), id.end());
}

void put_chunk(std::vector<uint8_t>& out, std::string_view id,
               const std::vector<uint8_t>& data) {
  put_id(out, id);
  put32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  // The pad byte is not in the length; find_chunk skips it by the same rule. It keeps chunks on
  // even offsets, the only ones scan_for_tag looks at.
  if (data.size() % 2 != 0) out.push_back(0);
}

std::vector<uint8_t> pack_rows(const std::vector<uint8_t>& pixels, int width,
                               int height, size_t min_fill_run = 3) {
  std::vector<uint8_t> packed;
  for (int y = 0; y < height; ++y) {
    pack_byterun1(std::span(pixels).subspan(static_cast<size_t>(y * width),
                                            static_cast<size_t>(width)),
                  packed, min_fill_run);
  }
  return packed;
}

}  // namespace

std::vector<uint8_t> thumbnail(const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> small;
  small.reserve(thumbnail_width * thumbnail_height);
  const int step = picture_width / thumbnail_width;
  for (int ty = 0; ty < thumbnail_height; ++ty) {
    for (int tx = 0; tx < thumbnail_width; ++tx) {
      std::array<int, 256> count{};
      int best =
          pixels[static_cast<size_t>(ty * step * picture_width + tx * step)];
      for (int y = 0; y < step; ++y) {
        for (int x = 0; x < step; ++x) {
          // For tx 2, ty 1, x 1, y 3 the index is (4 + 3) * 320 + 8 + 1 = 2249.
          const uint8_t c = pixels[static_cast<size_t>(
              (ty * step + y) * picture_width + tx * step + x)];
          if (++count[c] > count[best]) best = c;
        }
      }
      small.push_back(static_cast<uint8_t>(best));
    }
  }
  return small;
}

// The chunks before TINY have fixed sizes, which the offsets in the header rest on: BMHD at 12
// takes 8 + 20 bytes, CMAP at 40 takes 8 + 768, DPPS at 816 takes 8 + 110, and sixteen CRNG of 16
// bytes from 934 lead to TINY at 1190.
std::vector<uint8_t> write_pbm(const Picture& picture) {
  std::vector<uint8_t> chunks;
  put_id(chunks, "PBM ");

  std::vector<uint8_t> bmhd;
  put16(bmhd, picture_width);
  put16(bmhd, picture_height);
  put16(bmhd, 0);  // x, y position
  put16(bmhd, 0);
  bmhd.push_back(8);  // planes
  bmhd.push_back(0);  // masking: none
  bmhd.push_back(1);  // compression: ByteRun1
  bmhd.push_back(0);  // pad
  put16(bmhd, picture.transparent_colour);
  bmhd.push_back(5);  // aspect 5 : 6
  bmhd.push_back(6);
  put16(bmhd, picture_width);  // page size
  put16(bmhd, picture_height);
  put_chunk(chunks, "BMHD", bmhd);

  put_chunk(
      chunks, "CMAP",
      std::vector<uint8_t>(picture.palette.begin(), picture.palette.end()));
  put_chunk(chunks, "DPPS", std::vector<uint8_t>(110, 0));
  for (const ColourRange& range : picture.ranges) {
    std::vector<uint8_t> crng;
    put16(crng, 0);  // pad
    put16(crng, 0);  // rate
    put16(crng, 0);  // flags: not active
    crng.push_back(range.low);
    crng.push_back(range.high);
    put_chunk(chunks, "CRNG", crng);
  }

  std::vector<uint8_t> tiny;
  put16(tiny, thumbnail_width);
  put16(tiny, thumbnail_height);
  const std::vector<uint8_t> packed_thumbnail = pack_rows(
      picture.flat_thumbnail
          ? std::vector<uint8_t>(thumbnail_width * thumbnail_height, 0)
          : thumbnail(picture.pixels),
      thumbnail_width, thumbnail_height, picture.thumbnail_fill_run);
  tiny.insert(tiny.end(), packed_thumbnail.begin(), packed_thumbnail.end());
  put_chunk(chunks, "TINY", tiny);

  put_chunk(chunks, "BODY",
            pack_rows(picture.pixels, picture_width, picture_height,
                      picture.min_fill_run));

  std::vector<uint8_t> file;
  put_id(file, "FORM");
  // The form type is already in chunks, so it is counted; the 8 bytes of FORM and the length
  // itself are not.
  put32(file, static_cast<uint32_t>(chunks.size()));
  file.insert(file.end(), chunks.begin(), chunks.end());
  return file;
}

int scan_for_tag(const std::vector<uint8_t>& file, const char first[2],
                 const char second[2]) {
  constexpr size_t pairs = 5000;
  for (size_t at = 0; at / 2 < pairs && at + 1 < file.size(); at += 2) {
    if (file[at] != static_cast<uint8_t>(first[0]) ||
        file[at + 1] != static_cast<uint8_t>(first[1])) {
      continue;
    }
    const bool whole = at + 3 < file.size() &&
                       file[at + 2] == static_cast<uint8_t>(second[0]) &&
                       file[at + 3] == static_cast<uint8_t>(second[1]);
    // The first hit decides: a false tag gives -1 even when the true chunk comes later.
    return whole ? static_cast<int>(at) : -1;
  }
  return -1;
}

bool program_finds_chunks(const std::vector<uint8_t>& file) {
  // Two results of -1 would compare equal, so the last test makes sure that BODY is there at all.
  // A BODY beyond offset 9998, the last pair scanned, fails too.
  return scan_for_tag(file, "CM", "AP") == find_chunk(file, "CMAP") &&
         scan_for_tag(file, "BO", "DY") == find_chunk(file, "BODY") &&
         find_chunk(file, "BODY") >= 0;
}

std::vector<uint8_t> write_findable_pbm(Picture& picture) {
  // Palette bytes at even offsets of the file: entry bytes 0, 2, 4 ...
  for (size_t i = 0; i + 1 < picture.palette.size(); i += 2) {
    const uint8_t a = picture.palette[i];
    const uint8_t b = picture.palette[i + 1];
    if ((a == 'C' && b == 'M') || (a == 'B' && b == 'O')) {
      // 'C' (0x43) and 'B' (0x42) both become 0x40. The palette starts at file offset 48, so its
      // even indexes are even offsets of the file.
      picture.palette[i] = static_cast<uint8_t>(a & ~3);
    }
  }
  for (const bool flat : {false, true}) {
    picture.flat_thumbnail = flat;
    // At most 20 layouts are tried, the ten with the real thumbnail first. The picture keeps the
    // settings of the last one tried, also on failure.
    for (size_t run = 3; run <= 12; ++run) {
      picture.thumbnail_fill_run = run;
      std::vector<uint8_t> file = write_pbm(picture);
      if (program_finds_chunks(file)) return file;
    }
  }
  return {};
}

}  // namespace tools

namespace tools {

int find_chunk(const std::vector<uint8_t>& file, const char id[4]) {
  size_t at = 12;
  while (at + 8 <= file.size()) {
    const uint32_t length = (uint32_t{file[at + 4]} << 24) |
                            (uint32_t{file[at + 5]} << 16) |
                            (uint32_t{file[at + 6]} << 8) | file[at + 7];
    if (std::equal(id, id + 4, file.begin() + static_cast<long>(at))) {
      // A chunk cut off by the end of the file counts as not found.
      return at + 8 + length <= file.size() ? static_cast<int>(at) : -1;
    }
    at += 8 + length + (length & 1);
  }
  return -1;
}

// With a chunk missing the picture is left as it was; with too few pixels its palette and pixels
// are already overwritten.
bool read_pbm(const std::vector<uint8_t>& file, Picture& picture) {
  const int cmap = find_chunk(file, "CMAP");
  const int body = find_chunk(file, "BODY");
  if (cmap < 0 || body < 0) return false;
  std::copy_n(file.begin() + cmap + 8, picture.palette.size(),
              picture.palette.begin());
  picture.pixels = unpack_byterun1(
      std::span(file).subspan(static_cast<size_t>(body) + 8), picture_pixels);
  return picture.pixels.size() == picture_pixels;
}

}  // namespace tools
