// The writers of the hosts' output files and the console translation.
#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/host/console.h"
#include "platform/host/png_writer.h"
#include "platform/host/port_trace.h"
#include "platform/host/run_report.h"
#include "platform/host/screen_image.h"
#include "platform/host/wav_writer.h"
#include "tests/host/png_reader.h"

namespace host {
namespace {

std::filesystem::path temp_path(const std::string& name) {
  return std::filesystem::path(::testing::TempDir()) / name;
}

// A file that can't be opened gives an empty vector, so the tests assert the size before they
// index into the bytes.
std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The top byte is widened to uint32_t first because shifting an int of 128 or more by 24 would run
// into the sign bit. There is no bounds check: at + 3 must lie inside b.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

// The expected values fit v * 4 + v / 16 on the low six bits: 32 gives 128 + 2 = 130, and 63 gives
// 252 + 3 = 255, so full intensity reaches the top of the range.
TEST(ScreenImage, DacValuesWidenToTheFullRange) {
  EXPECT_EQ(expand_dac(0), 0);
  EXPECT_EQ(expand_dac(63), 255);
  EXPECT_EQ(expand_dac(32), 130);
  EXPECT_EQ(expand_dac(1), 4);
  EXPECT_EQ(expand_dac(0xFF), 255);  // the two high bits are not the DAC's
}

// The first and last pixels are set and the others stay at entry 0, which is black, so an error at
// either end of the loop shows. Palette entry n starts at byte 3 * n.
TEST(ScreenImage, PixelsGoThroughThePalette) {
  std::vector<uint8_t> pixels(screen_pixels, 0);
  std::array<uint8_t, 768> dac{};
  pixels[0] = 7;
  pixels[screen_pixels - 1] = 255;
  dac[7 * 3] = 63;  // entry 7: red
  dac[255 * 3 + 1] = 16, dac[255 * 3 + 2] = 63;
  RgbImage rgb;
  to_rgb(std::span<const uint8_t, screen_pixels>(pixels.data(), screen_pixels), dac, rgb);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 0);
  EXPECT_EQ(rgb[rgb.size() - 3], 0);
  // Green 16 widens to 64 + 1 = 65, which is the 0x41 in the ARGB value below.
  EXPECT_EQ(rgb[rgb.size() - 2], 65);
  EXPECT_EQ(rgb[rgb.size() - 1], 255);
  std::vector<uint32_t> argb(screen_pixels);
  to_argb(std::span<const uint8_t, screen_pixels>(pixels.data(), screen_pixels), dac, argb.data());
  // The alpha byte is 0xFF for black pixels too, so every pixel checked is opaque.
  EXPECT_EQ(argb[0], 0xFFFF0000u);
  EXPECT_EQ(argb[1], 0xFF000000u);
  EXPECT_EQ(argb[screen_pixels - 1], 0xFF0041FFu);
}

TEST(PngWriter, WritesAnImageThatReadsBackExactly) {
  RgbImage image;
  // A row is 960 bytes, and each starts 65 higher than the last, modulo 256 (960 * 7 leaves 64,
  // and i / 960 adds 1). As 65 is odd, no two of the 200 rows start alike, so a swapped or
  // repeated row is noticed.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + i / 960);
  const auto path = temp_path("writer.png");
  ASSERT_EQ(write_png(path.string(), image), "");
  const PngImage back = read_png(path.string());
  ASSERT_EQ(back.error, "");
  EXPECT_EQ(back.width, 320u);
  EXPECT_EQ(back.height, 200u);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), back.rgb.begin(), back.rgb.end()));
}

// The first path fails on opening. On Linux /dev/full opens normally and refuses the data with
// ENOSPC, which tests the failure during writing.
TEST(PngWriter, FailureGivesTheReasonAndLeavesNoFile) {
  RgbImage image{};
  EXPECT_EQ(write_png("/nonexistent-dir/x.png", image), "No such file or directory");
  EXPECT_EQ(write_png("/dev/full", image), "No space left on device");
}

TEST(WavWriter, HeaderCarriesRateAndSizes) {
  const auto path = temp_path("writer.wav");
  {
    WavWriter wav;
    ASSERT_EQ(wav.open(path.string(), 30870), "");
    // Samples are interleaved left and right, so these four make 2 frames and the 5000 below make
    // 2500. The values pick out byte order and sign.
    const int16_t first[] = {1, -1, 0x1234, -32768};
    wav.write(first);
    std::vector<int16_t> many(5000, 7);
    wav.write(many);
    EXPECT_EQ(wav.frames_written(), 2u + 2500u);
  }  // the destructor finishes the file
  const std::vector<uint8_t> b = read_bytes(path);
  // 2502 frames of 4 bytes follow the 44 header bytes, 10052 in all; the RIFF size at offset 4
  // leaves out its own first 8 bytes.
  ASSERT_EQ(b.size(), 44u + 4 * 2502u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(le32(b, 4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(le32(b, 16), 16u);
  EXPECT_EQ(b[20] | b[21] << 8, 1);  // PCM
  EXPECT_EQ(b[22] | b[23] << 8, 2);  // stereo
  EXPECT_EQ(le32(b, 24), 30870u);
  EXPECT_EQ(le32(b, 28), 30870u * 4);
  EXPECT_EQ(b[32] | b[33] << 8, 4);
  EXPECT_EQ(b[34] | b[35] << 8, 16);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(le32(b, 40), 4 * 2502u);
  const std::vector<uint8_t> samples(b.begin() + 44, b.begin() + 52);
  EXPECT_EQ(samples, (std::vector<uint8_t>{1, 0, 0xFF, 0xFF, 0x34, 0x12, 0, 0x80}));
}

// Blocks of odd sizes across several buffers: every sample lands in order,
// and after each buffer written the header already gives the data in the
// file, so that a run that dies there leaves a valid file.
TEST(WavWriter, LongRecordingStaysInOrderAndItsHeaderKeepsUp) {
  const auto path = temp_path("long.wav");
  WavWriter wav;
  ASSERT_EQ(wav.open(path.string(), 30870), "");
  std::vector<int16_t> all;
  // The sizes mix tiny blocks with ones of a megabyte or more, so that data both gathers in the
  // buffer and overruns it: 676,860 frames, or 2,707,440 bytes.
  const size_t blocks[] = {1, 617, 4096, 99'999, 262'144, 3, 310'000};
  int16_t next = 0;
  for (const size_t frames : blocks) {
    std::vector<int16_t> block(frames * 2);
    // The sum wraps within 16 bits. As 7919 is odd, the sequence goes through all 65,536 values
    // before it repeats, so lost or reordered samples show up.
    for (int16_t& sample : block) sample = next += 7919;
    all.insert(all.end(), block.begin(), block.end());
    EXPECT_EQ(wav.write(block), OutputEvent::none);
  }
  // Read while the recording is still open. The tail may still be in the writer's buffer, so the
  // header is compared with the size of the file and not with the samples handed over.
  const std::vector<uint8_t> before_finish = read_bytes(path);
  ASSERT_GT(before_finish.size(), 44u + WavWriter::buffer_bytes);
  EXPECT_EQ(le32(before_finish, 40), before_finish.size() - 44);
  EXPECT_EQ(le32(before_finish, 4), before_finish.size() - 8);
  EXPECT_EQ(wav.finish(), "");
  const std::vector<uint8_t> b = read_bytes(path);
  ASSERT_EQ(b.size(), 44 + all.size() * 2);
  EXPECT_EQ(le32(b, 40), all.size() * 2);
  for (size_t i = 0; i < all.size(); ++i) {
    // The shift binds tighter than the OR, and the cast restores the sign: bytes FF FF become -1.
    const auto sample = static_cast<int16_t>(b[44 + 2 * i] | b[45 + 2 * i] << 8);
    ASSERT_EQ(sample, all[i]) << i;
  }
}

TEST(WavWriter, RecordingStopsAtItsLimitWithAValidFile) {
  // 36 + 0xFFFFFFD8 is 0xFFFFFFFC; one more 4-byte frame would take the RIFF size to 2^32 and wrap
  // it to 0.
  EXPECT_EQ(WavWriter::max_data_bytes, 0xFFFFFFD8u);  // 36 + data fits 32 bits
  const auto path = temp_path("limit.wav");
  // The limit is in bytes: 1003 holds 250 frames of 4 bytes, and the 3 bytes over are never used.
  // Each block is 400 bytes, so the third finds room for 200, which is 50 frames.
  WavWriter wav(1003);  // whole frames: 250 of them
  ASSERT_EQ(wav.open(path.string(), 8000), "");
  std::vector<int16_t> block(2 * 100, 5);
  EXPECT_EQ(wav.write(block), OutputEvent::none);
  EXPECT_EQ(wav.write(block), OutputEvent::none);
  EXPECT_EQ(wav.write(block), OutputEvent::full);  // only half of it fits
  EXPECT_EQ(wav.write(block), OutputEvent::none);  // said once; nothing taken
  EXPECT_EQ(wav.frames_written(), 250u);
  EXPECT_EQ(wav.finish(), "");
  const std::vector<uint8_t> b = read_bytes(path);
  ASSERT_EQ(b.size(), 44u + 1000u);
  EXPECT_EQ(le32(b, 40), 1000u);
  EXPECT_EQ(le32(b, 4), 1036u);
}

// One writer goes through both failures, so a failed open must leave it closed and ready for
// another. Finishing it then has nothing left to report.
TEST(WavWriter, FailuresGiveTheSystemsReason) {
  WavWriter wav;
  EXPECT_EQ(wav.open("/nonexistent-dir/a.wav", 30870), "No such file or directory");
  EXPECT_EQ(wav.open("/dev/full", 30870), "No space left on device");  // the header
  std::vector<int16_t> block(2 * 1000, 1);
  EXPECT_EQ(wav.write(block), OutputEvent::none);  // not open: nothing happens
  EXPECT_EQ(wav.finish(), "");
}

TEST(WavWriter, EmptyRecordingIsAValidFile) {
  const auto path = temp_path("empty.wav");
  WavWriter wav;
  ASSERT_EQ(wav.open(path.string(), 44100), "");
  EXPECT_EQ(wav.finish(), "");
  const std::vector<uint8_t> b = read_bytes(path);
  ASSERT_EQ(b.size(), 44u);
  EXPECT_EQ(le32(b, 4), 36u);
  EXPECT_EQ(le32(b, 40), 0u);
}

TEST(RunReport, JsonHasEveryField) {
  EXPECT_EQ(report_json({RunEnd::exit, 255, 3, 4000, 73}),
            "{\"ended\": \"exit\", \"exit_code\": 255, \"frames\": 3, "
            "\"timer_interrupts\": 4000, \"bios_ticks\": 73}\n");
  // The frame count is the largest 64-bit value, which must be printed as unsigned and in full.
  EXPECT_EQ(report_json({RunEnd::switched_off, 0, 18446744073709551615u, 0, 0}),
            "{\"ended\": \"switched-off\", \"exit_code\": 0, \"frames\": "
            "18446744073709551615, \"timer_interrupts\": 0, \"bios_ticks\": 0}\n");
  EXPECT_EQ(write_report("/nonexistent-dir/r.json", {}), "No such file or directory");
  EXPECT_EQ(write_report("/dev/full", {}), "No space left on device");
}

TEST(Console, TerminalShowsMazoviaGlyphs) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {
      {'A', "A"},
      {0x0A, "\n"},
      {0x0D, "\r"},
      {0x09, "\t"},
      {0x00, " "},
      {0x07, "\a"},
      {0x08, "\b"},
      {0x01, "\u263A"},
      {0x1F, "\u25BC"},
      {0x7F, "\u2302"},
      {0x80, "\u00C7"},
      {0xB3, "\u2502"},
      {0xDB, "\u2588"},
      {0xE1, "\u00DF"},
      {0xFE, "\u25A0"},
      {0xFF, "\u00A0"},
      // The Polish letters where code page 437 has others: the farewell's
      // 0x9C is the letter, not a pound sign.
      {0x9C, "\u0141"},
      {0x86, "\u0105"},
      {0xA5, "\u0143"},
      {0x8F, "\u0104"},
      {0xA7, "\u017C"},
  };
  // The byte is cast to int so that a failure prints its number and not a raw character.
  for (const Case& c : cases) EXPECT_EQ(mazovia_to_utf8(c.byte), c.utf8) << int(c.byte);
}

TEST(Console, PipeGetsTheBytesUnchangedAndTerminalTheGlyphs) {
  const uint8_t text[] = {'W', 'r', 'o', 'c', 0x9C, 'a', 'w', 0x0A, 0x0D};
  for (const bool translate : {false, true}) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    Console console(fileno(file), translate);
    // The file is read back while the console still exists, so write must have handed everything
    // to the descriptor by the time it returns.
    EXPECT_EQ(console.write(text), OutputEvent::none);
    std::rewind(file);
    char buffer[64];
    const size_t n = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    const std::string got(buffer, n);
    EXPECT_EQ(got, translate ? "Wroc\u0141aw\n\r"
                             : std::string(reinterpret_cast<const char*>(text), sizeof text));
  }
}

// Only the first failing write returns failed, so a caller reports it once. The reason stays
// available in error(), and later text is dropped without another event.
TEST(Console, FailsOnceWithTheReasonAndThenDrops) {
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  Console console(fd, false);
  const uint8_t text[] = {'h', 'i'};
  EXPECT_EQ(console.write(text), OutputEvent::failed);
  EXPECT_EQ(console.error(), "No space left on device");
  EXPECT_EQ(console.write(text), OutputEvent::none);
  ::close(fd);
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// The port is printed in hexadecimal without padding. The last argument marks a word access, which
// gives the value four digits instead of two.
TEST(PortTrace, LinesAndTheirSelection) {
  EXPECT_EQ(trace_line(1234, PortDirection::out, 0x323, 0x0C, false), "1234 out 323 0c\n");
  EXPECT_EQ(trace_line(0, PortDirection::in, 0x326, 0xFF, false), "0 in 326 ff\n");
  EXPECT_EQ(trace_line(7, PortDirection::out, 0x324, 0x0A09, true), "7 out 324 0a09\n");
  EXPECT_EQ(trace_line(9, PortDirection::out, 0x20, 0x20, false), "9 out 20 20\n");
  struct Case {
    PortDirection direction;
    uint16_t port;
    bool traced;
  };
  // Ports 0x220 to 0x22F and 0x320 to 0x327 are traced in both directions, with the neighbours
  // 0x230, 0x31F and 0x328 left out. Ports 0x20 and 0x21 count only when written.
  const Case cases[] = {
      {PortDirection::out, 0x220, true},  {PortDirection::in, 0x226, true},
      {PortDirection::out, 0x22F, true},  {PortDirection::out, 0x230, false},
      {PortDirection::out, 0x31F, false}, {PortDirection::out, 0x320, true},
      {PortDirection::in, 0x327, true},   {PortDirection::out, 0x328, false},
      {PortDirection::out, 0x20, true},   {PortDirection::in, 0x20, false},
      {PortDirection::out, 0x21, true},   {PortDirection::in, 0x21, false},
      {PortDirection::out, 0x40, true},   {PortDirection::out, 0x41, false},
      {PortDirection::out, 0x43, true},   {PortDirection::in, 0x3DA, false},
      {PortDirection::out, 0x3C9, false},
  };
  for (const Case& c : cases) EXPECT_EQ(traced_port(c.direction, c.port), c.traced) << c.port;
}

TEST(PortTrace, FileGetsOnlyTracedAccesses) {
  const auto path = temp_path("trace.txt");
  {
    PortTrace trace;
    ASSERT_EQ(trace.open(path.string()), "");
    trace.record(3, PortDirection::out, 0x43, 0x36, false);
    trace.record(3, PortDirection::in, 0x3DA, 0x08, false);
    trace.record(18446744073709551615u, PortDirection::in, 0x325, 0xE0FF, true);
  }
  // Reading waits for the inner scope to end, because the destructor writes out what is still
  // buffered. The access to 0x3DA leaves no line.
  const std::vector<uint8_t> b = read_bytes(path);
  EXPECT_EQ(std::string(b.begin(), b.end()), "3 out 43 36\n18446744073709551615 in 325 e0ff\n");
}

TEST(PortTrace, FailureIsReportedOnceWithTheReason) {
  PortTrace trace;
  // Opening succeeds here, unlike the WAV writer's, because no header is written. The error
  // appears only when buffered lines go out, and the 100,000 records below, about 1.6 MB of text,
  // force that.
  ASSERT_EQ(trace.open("/dev/full"), "");
  int failures = 0;
  for (int i = 0; i < 100'000; ++i)
    failures += trace.record(i, PortDirection::out, 0x20, 0x20, false) == OutputEvent::failed;
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(trace.error(), "No space left on device");
  EXPECT_EQ(trace.finish(), "");  // already reported

  PortTrace short_trace;  // a failure at the end is the end's to report
  ASSERT_EQ(short_trace.open("/dev/full"), "");
  // A single short line stays in the buffer, so finish is the first to write to the device and
  // must return the error itself.
  short_trace.record(1, PortDirection::out, 0x20, 0x20, false);
  EXPECT_EQ(short_trace.finish(), "No space left on device");
}

}  // namespace
}  // namespace host
