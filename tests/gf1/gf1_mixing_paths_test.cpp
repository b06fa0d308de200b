// The renderer's SIMD paths (SSE2 lanes, SSSE3 byte shuffles) against the
// scalar code that defines them: random voices, rendered in blocks of random
// length, must give the same stream, line output included, and leave every
// voice at the same position and volume. On a host without SIMD all three
// cards run the scalar code.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/gf1/card_driver.h"

namespace gf1_test {
namespace {

using machine::gf1::MixingPath;

struct RandomVoice {
  uint32_t start, end, position;
  uint16_t fc;
  uint8_t control, ramp_control, ramp_rate, ramp_start, ramp_end;
  uint16_t volume;
  uint8_t pan;
};

// Voices of every kind the renderer tells apart: slow (under two bytes a
// frame, the SSSE3 fetch) and fast steps, forward, backward, looped,
// bidirectional and one-shot, some at the top of memory where the fetch of
// the byte after wraps, some with running ramps, some stopped.
RandomVoice random_voice(std::mt19937& rng) {
  auto pick = [&rng](uint32_t low, uint32_t high) {
    return std::uniform_int_distribution<uint32_t>(low, high)(rng);
  };
  RandomVoice v{};
  const bool top = pick(0, 4) == 0;
  const uint32_t base = top ? 0xFF000 + pick(0, 0x800) : pick(0, 0x20000);
  const uint32_t length = pick(2, top ? 0xFFFFF - base : 0x6000);
  v.start = at(base, pick(0, 15) << 5);
  v.end = at(base + length, pick(0, 15) << 5);
  v.position = at(base + pick(0, length), pick(0, 511));
  v.fc = static_cast<uint16_t>(pick(0, 3) == 0 ? pick(1024, 0xFFFF) : pick(0, 1023));
  const uint8_t modes[] = {0x00, 0x08, 0x18, 0x40, 0x48, 0x58, 0x03, 0x01};
  v.control = modes[pick(0, 7)];
  v.volume = static_cast<uint16_t>(pick(0, 0xFFF) << 4);
  v.pan = static_cast<uint8_t>(pick(0, 15));
  const bool ramp = pick(0, 2) == 0;
  v.ramp_control = ramp ? static_cast<uint8_t>(pick(0, 1) ? 0x18 : 0x40) : 0x03;
  v.ramp_rate = static_cast<uint8_t>(pick(0, 255));
  v.ramp_start = static_cast<uint8_t>(pick(0x10, 0x80));
  v.ramp_end = static_cast<uint8_t>(pick(0x90, 0xF0));
  return v;
}

void set_up(CardDriver& d, const std::vector<int8_t>& noise,
            const std::vector<RandomVoice>& voices) {
  d.init_and_open();
  d.upload(0, noise);
  d.upload(0xFF000, std::vector<int8_t>(noise.begin(), noise.begin() + 0x1000));
  for (size_t n = 0; n < voices.size(); ++n) {
    const RandomVoice& v = voices[n];
    d.select_voice(static_cast<uint8_t>(n));
    d.play(v.start, v.end, v.position, v.fc, v.control, v.volume, v.pan);
    d.write8(reg::ramp_rate, v.ramp_rate);
    d.write8(reg::ramp_start, v.ramp_start);
    d.write8(reg::ramp_end, v.ramp_end);
    d.write8(reg::ramp_control, v.ramp_control);
  }
}

TEST(Gf1MixingPaths, SimdPathsGiveTheScalarPathsIntegers) {
  std::mt19937 rng(1995);
  std::vector<int8_t> noise(0x28000);
  for (int8_t& byte : noise) byte = static_cast<int8_t>(rng() >> 24);
  constexpr MixingPath paths[] = {MixingPath::scalar, MixingPath::sse2, MixingPath::best};
  for (int round = 0; round < 12; ++round) {
    std::vector<RandomVoice> voices;
    for (int n = 0; n < 20; ++n) voices.push_back(random_voice(rng));
    std::vector<uint32_t> blocks;
    for (int b = 0; b < 40; ++b)
      blocks.push_back(std::uniform_int_distribution<uint32_t>(1, 700)(rng));

    std::array<std::vector<int16_t>, 3> streams;
    std::array<std::vector<uint32_t>, 3> ends;
    for (size_t p = 0; p < 3; ++p) {
      CardDriver d(machine::Gf1Options{.mixing = paths[p]});
      set_up(d, noise, voices);
      for (uint32_t frames : blocks) {
        const std::vector<int16_t> out = d.render(frames);
        streams[p].insert(streams[p].end(), out.begin(), out.end());
      }
      for (uint8_t n = 0; n < 20; ++n) {
        d.select_voice(n);
        ends[p].push_back(d.position());
        ends[p].push_back(d.volume());
      }
    }
    for (size_t p = 1; p < 3; ++p) {
      ASSERT_EQ(streams[p].size(), streams[0].size());
      size_t first = 0;
      while (first < streams[0].size() && streams[p][first] == streams[0][first]) ++first;
      EXPECT_EQ(first, streams[0].size())
          << "path " << p << ", round " << round << ": first difference at frame " << first / 2;
      EXPECT_EQ(ends[p], ends[0]) << "path " << p << ", round " << round;
    }
  }
}

}  // namespace
}  // namespace gf1_test
