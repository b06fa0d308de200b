// The picture decoder: tag scans, the palette upload and ByteRun1, on small
// pictures made here, and on the two embedded pictures.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/content.h"
#include "display/display.h"
#include "display/picture_decoder.h"
#include "tests/display/display_fixture.h"

namespace display_test {
namespace {

using Bytes = std::vector<uint8_t>;

void append(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}
void append_be32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void chunk(Bytes& out, const std::string& id, const Bytes& data) {
  append(out, id);
  append_be32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() % 2 != 0) out.push_back(0);
}

Bytes palette_ramp() {
  Bytes p(768);
  for (int i = 0; i < 768; ++i) p[i] = static_cast<uint8_t>(i);
  return p;
}

// 64,000 pixels as one fill packet per 128 bytes: pixel i = (i / 128) & 0xFF.
Bytes simple_body() {
  Bytes body;
  for (int packet = 0; packet < 500; ++packet) {
    body.push_back(static_cast<uint8_t>(-127));
    body.push_back(static_cast<uint8_t>(packet));
  }
  return body;
}

Bytes picture(const std::vector<std::pair<std::string, Bytes>>& chunks) {
  Bytes out;
  append(out, "FORM");
  append_be32(out, 0);  // the decoder reads no length
  append(out, "PBM ");
  for (const auto& [id, data] : chunks) chunk(out, id, data);
  return out;
}

class PictureDecoderTest : public DisplayTest {
 protected:
  // A target buffer filled with a marker, to see what the decoder wrote.
  platform::FarPtr marked_target(uint8_t marker = 0xAA) { return marked_buffer(marker); }
  std::array<uint8_t, 768> dac() {
    std::array<uint8_t, 768> d{};
    std::memcpy(d.data(), pc->dac().data(), 768);
    return d;
  }
};

TEST_F(PictureDecoderTest, ProperPictureDecodesAndLoadsPalette) {
  const Bytes source =
      picture({{"BMHD", Bytes(20)}, {"CMAP", palette_ramp()}, {"BODY", simple_body()}});
  const platform::FarPtr target = marked_target();
  display::load_picture_with_palette(place(source), static_cast<uint16_t>(source.size()), target);
  const Bytes out = bytes(target, 65536);
  for (uint32_t i = 0; i < 64000; i += 997) ASSERT_EQ(out[i], (i / 128) & 0xFF) << i;
  for (uint32_t i = 64000; i < 65536; ++i)
    ASSERT_EQ(out[i], 0xAA) << "written past the image at " << i;
  // Palette bytes 0..3 reach the DAC as 0 and 252..255 as 63.
  const auto d = dac();
  EXPECT_EQ(d[0], 0);
  EXPECT_EQ(d[3], 0);
  EXPECT_EQ(d[4], 1);
  EXPECT_EQ(d[252], 63);
  EXPECT_EQ(d[255], 63);
  EXPECT_EQ(d[767], (767 & 0xFF) >> 2);
}

TEST_F(PictureDecoderTest, PaletteUploadIsIndexZeroThenAllBytesInOrder) {
  const Bytes source = picture({{"CMAP", palette_ramp()}, {"BODY", simple_body()}});
  display::load_picture_with_palette(place(source), static_cast<uint16_t>(source.size()),
                                     marked_target());
  std::vector<std::pair<uint16_t, uint16_t>> dac_writes;
  for (const auto& access : pc.ports()) {
    if (access.output && (access.port == 0x3C8 || access.port == 0x3C9)) {
      dac_writes.emplace_back(access.port, access.value);
    }
  }
  ASSERT_EQ(dac_writes.size(), 769u);
  EXPECT_EQ(dac_writes[0], std::make_pair(uint16_t{0x3C8}, uint16_t{0}));
  for (int i = 0; i < 768; ++i) {
    ASSERT_EQ(dac_writes[1 + i],
              std::make_pair(uint16_t{0x3C9}, static_cast<uint16_t>((i & 0xFF) >> 2)));
  }
}

TEST_F(PictureDecoderTest, LoadPictureLeavesTheDacAlone) {
  const Bytes source = picture({{"CMAP", palette_ramp()}, {"BODY", simple_body()}});
  const auto before = dac();
  display::load_picture(place(source), static_cast<uint16_t>(source.size()), marked_target());
  EXPECT_EQ(dac(), before);
}

struct ScanCase {
  const char* name;
  Bytes source;
  bool palette_loaded;
  bool decoded;
};

class TagScanTest : public PictureDecoderTest, public ::testing::WithParamInterface<int> {};

std::vector<ScanCase> scan_cases() {
  Bytes bad_cm = picture({{"CMXX", Bytes(4)}, {"CMAP", palette_ramp()}, {"BODY", simple_body()}});
  Bytes bad_bo = picture({{"CMAP", palette_ramp()}, {"BOXX", Bytes(4)}, {"BODY", simple_body()}});
  Bytes no_cmap = picture({{"BMHD", Bytes(20)}, {"BODY", simple_body()}});
  Bytes no_body = picture({{"CMAP", palette_ramp()}});
  // "CMAP" at an odd offset only: a 3-byte chunk before it shifts it by one
  // unless padded, so build it by hand.
  Bytes odd = picture({});
  odd.push_back(0);
  append(odd, "CMAP");
  append_be32(odd, 768);
  const Bytes ramp = palette_ramp();
  odd.insert(odd.end(), ramp.begin(), ramp.end());
  return {
      {"first CM not followed by AP", bad_cm, false, false},
      {"first BO not followed by DY", bad_bo, true, false},
      {"no palette chunk", no_cmap, false, false},
      {"palette but no pixel chunk", no_body, true, false},
      {"palette tag at an odd offset", odd, false, false},
  };
}

TEST_P(TagScanTest, FailedScanLeavesTargetAsItWas) {
  const ScanCase c = scan_cases()[GetParam()];
  SCOPED_TRACE(c.name);
  const auto dac_before = dac();
  const platform::FarPtr target = marked_target();
  display::load_picture_with_palette(place(c.source), static_cast<uint16_t>(c.source.size()),
                                     target);
  EXPECT_EQ(dac() != dac_before, c.palette_loaded);
  const Bytes out = bytes(target, 64000);
  EXPECT_EQ(out != Bytes(64000, 0xAA), c.decoded);

  // load_picture too stops on a failed palette scan.
  const platform::FarPtr second = marked_target();
  display::load_picture(place(c.source), static_cast<uint16_t>(c.source.size()), second);
  EXPECT_EQ(bytes(second, 64000) != Bytes(64000, 0xAA), c.decoded);
}

INSTANTIATE_TEST_SUITE_P(Cases, TagScanTest, ::testing::Range(0, 5));

// The scan written plainly: the first even pair equal to the first half
// decides.
display::TagScan reference_scan(const Bytes& source, const display::PictureTag& tag) {
  for (size_t at = 0; at + 2 <= source.size() && at + 2 <= 10000; at += 2) {
    if (source[at] != tag.first[0] || source[at + 1] != tag.first[1]) continue;
    if (at + 4 > source.size() || source[at + 2] != tag.second[0] ||
        source[at + 3] != tag.second[1])
      return {};
    return {true, static_cast<uint16_t>(at)};
  }
  return {};
}

TEST_F(PictureDecoderTest, TagScanFindsTheFirstEvenPairWhereverItLies) {
  // Tags at every place of the scan's rounds and blocks, at its limit, cut
  // by the source's end, at odd offsets, behind a lone first half.
  std::vector<size_t> places;
  for (size_t at = 0; at < 40; ++at) places.push_back(at);
  for (size_t at = 500; at < 530; ++at) places.push_back(at);
  for (size_t at = 1018; at < 1030; ++at) places.push_back(at);
  for (size_t at = 9990; at < 10004; ++at) places.push_back(at);
  for (const size_t size : {size_t{12000}, size_t{521}, size_t{1027}, size_t{10001}}) {
    const platform::FarPtr placed = place(Bytes(size));
    for (const size_t at : places) {
      for (const bool lone_half_before : {false, true}) {
        SCOPED_TRACE(testing::Message() << "tag at " << at << " of " << size
                                        << (lone_half_before ? ", BO before" : ""));
        Bytes source(size, 'O');  // "OB" pairs hold no "BO"
        for (size_t i = 1; i < size; i += 2) source[i] = 'B';
        const Bytes tag{'B', 'O', 'D', 'Y'};
        for (size_t k = 0; k < 4 && at + k < size; ++k) source[at + k] = tag[k];
        if (lone_half_before && at >= 6 && at <= size) {
          source[at - 6 + at % 2] = 'B';
          source[at - 5 + at % 2] = 'O';
        }
        const display::TagScan expected = reference_scan(source, display::pixel_tag);
        std::memcpy(pc->memory().data() + platform::linear_address(placed), source.data(), size);
        const display::TagScan found =
            display::scan_for_tag(placed, static_cast<uint16_t>(size), display::pixel_tag);
        ASSERT_EQ(found.found, expected.found);
        ASSERT_EQ(found.offset, expected.offset);
      }
    }
  }
}

TEST_F(PictureDecoderTest, ControlByteMinus128ProducesNothing) {
  const platform::FarPtr target = marked_target();
  const Bytes body{0x80, 0x80, 0x01, 7, 8, 0x80, static_cast<uint8_t>(-2), 9};
  display::decode_byte_run1(place(body), static_cast<uint16_t>(body.size()), target);
  const Bytes out = bytes(target, 8);
  EXPECT_EQ(out, (Bytes{7, 8, 9, 9, 9, 0xAA, 0xAA, 0xAA}));
}

TEST_F(PictureDecoderTest, PacketsAreCutAt64000AndNothingBehindIsRead) {
  for (const bool fill : {false, true}) {
    SCOPED_TRACE(fill ? "fill packet" : "copy packet");
    Bytes body;
    // 63,990 bytes of 0x11 in fills of 127 ... then one packet of 20.
    uint32_t out = 0;
    while (out + 128 <= 63990) {
      body.push_back(static_cast<uint8_t>(-127));
      body.push_back(0x11);
      out += 128;
    }
    const uint32_t rest = 63990 - out;
    body.push_back(static_cast<uint8_t>(rest - 1));
    body.insert(body.end(), rest, 0x11);
    if (fill) {
      body.push_back(static_cast<uint8_t>(-19));
      body.push_back(0x22);
    } else {
      body.push_back(19);
      body.insert(body.end(), 20, 0x22);
    }
    // A packet behind the cut that must not be decoded.
    body.push_back(static_cast<uint8_t>(-127));
    body.push_back(0x33);
    const platform::FarPtr target = marked_target();
    display::decode_byte_run1(place(body), static_cast<uint16_t>(body.size()), target);
    const Bytes image_out = bytes(target, 65536);
    EXPECT_EQ(image_out[63989], 0x11);
    EXPECT_EQ(image_out[63990], 0x22);
    EXPECT_EQ(image_out[63999], 0x22);
    for (uint32_t i = 64000; i < 65536; ++i) ASSERT_EQ(image_out[i], 0xAA) << i;
  }
}

TEST_F(PictureDecoderTest, SourceThatEndsEarlyStopsWithoutReadingBeyond) {
  // The bytes right behind the source say "fill with 0x77"; they lie outside
  // the source and must not be used.
  const Bytes memory_bytes{0x02, 1, 2, 3, static_cast<uint8_t>(-3), 0x77, 0x05, 0x77, 0x77};
  const platform::FarPtr source = place(memory_bytes);
  const platform::FarPtr target = marked_target();
  display::decode_byte_run1(source, 5, target);  // ends on a fill's control byte
  EXPECT_EQ(bytes(target, 6), (Bytes{1, 2, 3, 0xAA, 0xAA, 0xAA}));
  const platform::FarPtr second = marked_target();  // a copy cut by the end
  display::decode_byte_run1(source, 3, second);
  EXPECT_EQ(bytes(second, 4), (Bytes{1, 2, 0xAA, 0xAA}));
}

// ByteRun1 written plainly, byte by byte, as the decoder must behave.
Bytes reference_decode(const Bytes& source, Bytes target) {
  size_t in = 0;
  size_t out = 0;
  while (out < 64000 && in < source.size()) {
    const auto control = static_cast<int8_t>(source[in++]);
    if (control >= 0) {
      for (int i = 0; i <= control && out < 64000 && in < source.size(); ++i)
        target[out++] = source[in++];
    } else if (control != -128) {
      if (in >= source.size()) break;
      const uint8_t value = source[in++];
      for (int i = 0; i < 1 - control && out < 64000; ++i) target[out++] = value;
    }
  }
  return target;
}

// Mixed packets: copies and fills of every length, runs of fills with one
// value and with changing values, no-op bytes; the packets fall across the
// decoder's read windows at every offset.
Bytes mixed_body(uint32_t seed, size_t packets) {
  std::mt19937 random(seed);
  Bytes body;
  uint8_t value = 1;
  for (size_t i = 0; i < packets; ++i) {
    const uint32_t kind = random() % 8;
    if (kind < 3) {
      const uint32_t count = 1 + random() % 128;
      body.push_back(static_cast<uint8_t>(count - 1));
      for (uint32_t k = 0; k < count; ++k) body.push_back(static_cast<uint8_t>(random()));
    } else if (kind < 7) {
      if (kind == 6) value = static_cast<uint8_t>(random());
      body.push_back(static_cast<uint8_t>(-static_cast<int>(1 + random() % 127)));
      body.push_back(value);
    } else {
      body.push_back(0x80);
    }
  }
  return body;
}

TEST_F(PictureDecoderTest, MixedPacketsDecodeAsPlainByteRun1AtEveryCut) {
  struct Case {
    uint32_t seed;
    size_t packets;
  };
  // Short images (the source ends first) and images cut at 64,000.
  for (const Case c : {Case{1, 40}, Case{2, 300}, Case{3, 900}, Case{4, 2000}}) {
    const Bytes body = mixed_body(c.seed, c.packets);
    std::vector<size_t> sizes{body.size()};
    for (size_t end = 1023; end < body.size() && end < 4100; end += 1024) {
      for (size_t size = end - 3; size <= end + 3; ++size) sizes.push_back(size);
    }
    // The whole body lies in memory: the bytes behind a cut are packets
    // that must not be read.
    const platform::FarPtr placed = place(body);
    for (const size_t size : sizes) {
      SCOPED_TRACE(testing::Message()
                   << "seed " << c.seed << ", " << size << " of " << body.size() << " bytes");
      const Bytes source(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(size));
      const platform::FarPtr target = marked_target();
      const Bytes expected = reference_decode(source, bytes(target, 65536));
      display::decode_byte_run1(placed, static_cast<uint16_t>(size), target);
      ASSERT_EQ(bytes(target, 65536), expected);
    }
  }
}

TEST_F(PictureDecoderTest, EmbeddedPicturesHoldWhatTheScreenNeeds) {
  // The font sheet: ink and paper only.
  for (const uint8_t pixel : decoded_font_sheet()) ASSERT_TRUE(pixel == 53 || pixel == 9);
  // The background: the text window and its margin are paper.
  const platform::FarPtr target = marked_target();
  display::load_picture_with_palette(content::background_picture(),
                                     content::background_picture_size(), target);
  const Bytes out = bytes(target, 64000);
  for (int y = 57; y <= 196; ++y)
    for (int x = 38; x <= 305; ++x) ASSERT_EQ(out[y * 320 + x], 53) << x << "," << y;
}

}  // namespace
}  // namespace display_test
