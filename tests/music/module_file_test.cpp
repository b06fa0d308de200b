// The module the build wrote: a valid "M.K." file whose every sample,
// loop, note and effect is one the loader and the player take, that plays
// two to four minutes before it repeats, and whose loops join without a step.
#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "player/module_format.h"
#include "tests/music/module_file.h"
#include "tools/music/module_writer.h"
#include "tools/music/song_source.h"

namespace music_test {
namespace {

const ModuleFile& built_module() {
  static const ModuleFile module = parse_module(read_bytes(DM_MUSIC_MODULE));
  return module;
}

TEST(BuiltModule, IsAFourChannelModuleWhosePartsAddUpToTheFile) {
  const ModuleFile& m = built_module();
  ASSERT_GE(m.bytes.size(), player::header_size) << DM_MUSIC_MODULE;
  EXPECT_EQ(std::string(m.bytes.begin() + player::signature_offset,
                        m.bytes.begin() + player::header_size),
            "M.K.");
  EXPECT_LT(m.bytes.size(), 100u * 1024) << "the module must stay under 100 KB";
  EXPECT_EQ(m.bytes.size(), m.expected_size) << "header + patterns + sample data";
  ASSERT_GE(m.song_length, 1);
  EXPECT_LE(m.song_length, 128);
  EXPECT_LT(m.restart, m.song_length);
  // Every pattern in the file is played; entries past the song are 0.
  std::vector<bool> used(m.pattern_count, false);
  for (int i = 0; i < m.song_length; ++i) used[m.orders[i]] = true;
  for (int i = m.song_length; i < 128; ++i) EXPECT_EQ(m.orders[i], 0) << "order entry " << i;
  EXPECT_EQ(std::count(used.begin(), used.end(), false), 0) << "a pattern the orders never play";
}

TEST(BuiltModule, SampleRecordsAndLoopsLieWithinTheirData) {
  const ModuleFile& m = built_module();
  int with_data = 0;
  for (int i = 0; i < 31; ++i) {
    SCOPED_TRACE("sample " + std::to_string(i + 1) + " " + m.samples[i].name);
    const SampleRecord& s = m.samples[i];
    EXPECT_LE(s.volume, 64);
    EXPECT_LE(s.finetune, 15);
    EXPECT_LE(s.length, 65534u) << "larger than the loader's sample buffer";
    EXPECT_LE(s.data_offset + s.length, m.bytes.size());
    if (s.length == 0) continue;
    ++with_data;
    EXPECT_GT(s.volume, 0) << "a sample with data and no volume";
    if (s.loop_length > 2) {
      EXPECT_LE(s.loop_start + s.loop_length, s.length) << "loop beyond the sample's end";
    } else {
      EXPECT_EQ(s.loop_start, 0u);
      EXPECT_EQ(s.loop_length, 2u) << "a one-shot sample's loop is one word";
    }
  }
  EXPECT_GE(with_data, 6) << "drums, bass, lead and chords need their samples";
}

// A looped sample sounds its loop over and over: the step from the loop's
// last byte back to its first must be no larger than the steps inside the
// loop, and the bytes behind the loop end (read by the card's interpolation)
// must continue the loop.
TEST(BuiltModule, LoopsJoinWithoutAStep) {
  const ModuleFile& m = built_module();
  for (const SampleRecord& s : m.samples) {
    if (s.loop_length <= 2) continue;
    SCOPED_TRACE(s.name);
    const auto byte = [&](uint32_t at) { return static_cast<int8_t>(m.bytes[s.data_offset + at]); };
    int steepest = 0;
    for (uint32_t i = s.loop_start; i + 1 < s.loop_start + s.loop_length; ++i) {
      steepest = std::max(steepest, std::abs(byte(i + 1) - byte(i)));
    }
    const uint32_t end = s.loop_start + s.loop_length;
    EXPECT_LE(std::abs(byte(s.loop_start) - byte(end - 1)), steepest) << "a click at the loop seam";
    for (uint32_t k = 0; end + k < s.length; ++k) {
      EXPECT_EQ(byte(end + k), byte(s.loop_start + k)) << "byte " << k << " after the loop end";
    }
  }
}

// Every cell holds a note of the period table (or none), a sample with data
// (or none) and an effect the player plays.
TEST(BuiltModule, EveryCellIsOneThePlayerPlays) {
  const ModuleFile& m = built_module();
  const uint16_t* periods = music::note_periods;
  for (uint32_t p = 0; p < m.pattern_count; ++p) {
    for (uint32_t r = 0; r < 64; ++r) {
      for (uint32_t c = 0; c < 4; ++c) {
        const ModuleCell cell = m.cell(p, r, c);
        SCOPED_TRACE("pattern " + std::to_string(p) + " row " + std::to_string(r) + " channel " +
                     std::to_string(c));
        if (cell.period != 0) {
          EXPECT_NE(std::find(periods, periods + music::note_count, cell.period),
                    periods + music::note_count)
              << "period " << cell.period;
        }
        if (cell.sample != 0) {
          ASSERT_LE(cell.sample, 31);
          EXPECT_GT(m.samples[cell.sample - 1].length, 0u)
              << "sample " << int{cell.sample} << " has no data";
        }
        const bool ignored =
            cell.effect == 7 || cell.effect == 8 ||
            (cell.effect == 0xE &&
             (cell.param >> 4 == 0 || (cell.param >> 4 >= 3 && cell.param >> 4 <= 8) ||
              cell.param >> 4 >= 0xE));
        EXPECT_FALSE(ignored) << "effect " << std::hex << int{cell.effect} << " "
                              << int{cell.param};
        EXPECT_FALSE(cell.effect == 0xF && cell.param == 0) << "F00 does nothing";
      }
    }
  }
}

TEST(BuiltModule, PlaysTwoToFourMinutesBeforeItRepeats) {
  uint32_t rows = 0;
  const double seconds = seconds_before_repeat(built_module(), rows);
  EXPECT_GE(seconds, 120.0) << rows << " rows";
  EXPECT_LE(seconds, 240.0) << rows << " rows";
}

TEST(BuiltModule, TheSourceGivesTheSameBytesEveryTime) {
  const std::vector<uint8_t> source = read_bytes(DM_MUSIC_SOURCE);
  std::string error;
  const std::vector<uint8_t> first =
      music::build_module(std::string(source.begin(), source.end()), error);
  ASSERT_EQ(error, "");
  const std::vector<uint8_t> second =
      music::build_module(std::string(source.begin(), source.end()), error);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, built_module().bytes)
      << "content/music/tormiel.mo4 is not what tools/music/song.txt gives: "
         "build dm_default_content";
}

}  // namespace
}  // namespace music_test
