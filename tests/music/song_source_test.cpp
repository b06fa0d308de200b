// The notation: a small song written through every construct lands in the
// module's cells and records as intended and plays as long as its speed,
// tempo and pattern break say; faults in a source are refused with their
// line.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/module_format.h"
#include "tests/music/module_file.h"
#include "tools/music/module_writer.h"
#include "tools/music/song_source.h"

namespace music_test {
namespace {

// Builds modules from song text and reads them back through parse_module, then feeds in faulty
// sources. The first test uses the song below. The others use short sources that must be refused,
// by parse_song with a line and message or by build_module with an error text and no bytes. Row
// counts matter here: block bar is 2 x (3 + 1) + 8 = 16 rows, and four bars fill a 64-row pattern.
const char* const small_song = R"(
title small
sample 01 chip volume 40
sample 02 kick volume 64 finetune -1   # a comment
block riff
  C-1 01 047
  --- x2
end
block bar
  repeat 2
    use riff +2
    ---
  end
  --- x8
  |
end
block arps
  use bar
  use bar
  use bar
  use bar
end
block speed
  --- .. F03
  --- x63
end
block tempo
  C#2 02 F7D
  --- x63
end
block empty
  --- x64
end
block early_break   # the second pattern ends after 32 rows
  --- x31
  --- .. D00
  --- x32
end
pattern one speed tempo arps empty
pattern two early_break empty empty empty
order one
order two
)";

TEST(SongSource, ASmallSongLandsInTheModuleAsWritten) {
  std::string error;
  const ModuleFile m = parse_module(music::build_module(small_song, error));
  ASSERT_EQ(error, "");
  EXPECT_EQ(m.song_length, 2);
  EXPECT_EQ(m.orders[0], 0);
  EXPECT_EQ(m.orders[1], 1);
  EXPECT_EQ(m.pattern_count, 2u);
  EXPECT_EQ(m.bytes.size(), m.expected_size);
  EXPECT_EQ(std::string(m.bytes.begin(), m.bytes.begin() + 5), "small");
  EXPECT_EQ(m.samples[0].name, "chip");
  EXPECT_EQ(m.samples[0].volume, 40);
  EXPECT_EQ(m.samples[1].finetune, 15) << "finetune -1 is stored as 15";
  EXPECT_EQ(m.samples[1].volume, 64);
  EXPECT_EQ(m.samples[2].length, 0u);

  // The riff moved up two semitones: D-1 (762), twice per half bar.
  const std::vector<uint8_t> d1 = {0x02, 0xFA, 0x10, 0x47};
  // Each 16-row bar has the riff's note at its rows 0 and 4. The block arps is third in pattern
  // one, hence channel 2: row 4 is cell 4 * 4 + 2 = 18.
  for (uint32_t row : {0u, 4u, 16u, 20u, 48u, 52u}) {
    const size_t at = player::header_size + (row * 4 + 2) * player::bytes_per_cell;
    // The sample number is split: its high nibble 0 sits above the period 0x2FA, its low nibble 1
    // above the effect 0; 0x47 is the parameter.
    EXPECT_EQ(std::vector<uint8_t>(m.bytes.begin() + static_cast<long>(at),
                                   m.bytes.begin() + static_cast<long>(at) + 4),
              d1)
        << "row " << row;
  }
  // The fields are unsigned, so the sum is 0 only when all four are.
  for (uint32_t row : {1u, 2u, 3u, 5u, 8u, 15u}) {
    const ModuleCell c = m.cell(0, row, 2);
    EXPECT_EQ(c.period + c.sample + c.effect + c.param, 0) << "row " << row;
  }
  const ModuleCell sharp = m.cell(0, 0, 1);
  EXPECT_EQ(sharp.period, 404) << "C#2";
  EXPECT_EQ(sharp.sample, 2);
  EXPECT_EQ(sharp.effect, 0xF);
  EXPECT_EQ(sharp.param, 0x7D);
  // After 31 empty rows the break is on row 31, which is itself still played.
  const ModuleCell brk = m.cell(1, 31, 0);
  EXPECT_EQ(brk.effect, 0xD);

  // Speed 3 at tempo 125 (50 ticks a second): 64 rows, then 32 rows up to
  // the break, then the song repeats.
  uint32_t rows = 0;
  // Three ticks at 50 a second make 0.06 s a row, so 96 rows last 5.76 s.
  EXPECT_NEAR(seconds_before_repeat(m, rows), 96 * 3 / 50.0, 1e-9);
  EXPECT_EQ(rows, 96u);
}

TEST(SongSource, FaultsAreRefusedWithTheirLine) {
  const std::string head = "sample 01 chip volume 40\n";  // line 1
  struct Case {
    std::string body;  // from line 2
    int line;
    std::string message;
  };
  const Case cases[] = {
      {"block a\n  H-2 01 ...\nend\n", 3, "not a note"},
      {"block a\n  C-4 01 ...\nend\n", 3, "not a note"},
      {"block a\n  C-2 05 ...\nend\n", 3, "not defined"},
      {"block a\n  C-2 01 800\nend\n", 3, "not one the player plays"},
      {"block a\n  C-2 01 E31\nend\n", 3, "not one the player plays"},
      {"block a\n  C-2 01 EF0\nend\n", 3, "not one the player plays"},
      {"block a\n  C-2 01 7\nend\n", 3, "three hex digits"},
      {"block a\n  B-3 01 ...\nend\nblock b\n  use a +1\nend\n", 6, "leaves the notes"},
      {"block b\n  use a\nend\n", 3, "no block \"a\""},
      {"block a\n  --- x3\n  |\nend\n", 4, "not a whole number of bars"},
      {"block a\n  --- x16\nend\npattern p a a a a\n", 5, "has 16 rows"},
      {"block a\n  --- x64\n", 3, "has no end"},
      {"tempo 125\n", 2, "unknown statement"},
      {"sample 01 chip volume 30\n", 2, "defined twice"},
      {"sample 02 chip volume 65\n", 2, "volume must be 0..64"},
      {"block a\n  --- x64\nend\npattern p a a a a\norder p q\n", 6, "no pattern \"q\""},
      {"block a\n  --- x64\nend\npattern p a a a a\n", 5, "no order list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    music::SourceError error;
    EXPECT_FALSE(music::parse_song(head + c.body, error).has_value());
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
  }
}

TEST(SongSource, AnUnknownInstrumentStopsTheModule) {
  std::string error;
  // The block has 1 + 63 = 64 rows and a pattern and order follow, which leaves the instrument's
  // name as the fault.
  const std::vector<uint8_t> bytes = music::build_module(
      "sample 01 theremin volume 40\nblock a\n  C-2 01 ...\n  --- x63\nend\npattern p a a a "
      "a\norder p\n",
      error);
  EXPECT_TRUE(bytes.empty());
  EXPECT_NE(error.find("unknown instrument \"theremin\""), std::string::npos) << error;
}

}  // namespace
}  // namespace music_test
