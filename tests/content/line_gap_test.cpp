// The check that no glyph touches a glyph on the next line: which pairs it
// finds and how it names them (on a few made-up glyphs), and the build tool's
// refusal with the magazine's own font.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/font_sheet.h"
#include "tools/line_gap.h"
#include "tools/mazovia.h"

namespace {

// A glyph with ink only in its top row (`top`) and its bottom row (`bottom`),
// given as 6 characters of '.' and '#'.
tools::Glyph edge_glyph(uint8_t byte, const char* top, const char* bottom) {
  tools::Glyph g{byte, {}};
  for (int x = 0; x < 6; ++x) {
    g.ink[0][x] = top[x] == '#';
    g.ink[7][x] = bottom[x] == '#';
  }
  return g;
}

const std::vector<tools::Glyph> glyphs = {
    edge_glyph('v', "......", "..#..."),  // a tail on column 2
    edge_glyph('r', "......", "#....."),  // a tail on column 0
    edge_glyph('A', "..#...", "......"),  // tops on columns 2, 3, 4 and 5
    edge_glyph('B', "...#..", "......"),  edge_glyph('C', "....#.", "......"),
    edge_glyph('R', ".....#", "......"),  edge_glyph(0xDB, "######", "######"),  // a block
    edge_glyph(0x98, "...##.", "......"),  // Ś, its mark on top
    edge_glyph(0x8F, "......", "...##."),  // Ą, its ogonek below
};

std::vector<uint8_t> block(const std::string& text) { return {text.begin(), text.end()}; }

struct Found {
  int page, line, above_column, below_column;
  uint8_t above, below;
  bool operator==(const Found&) const = default;
};

std::vector<Found> touches_in(const std::string& text) {
  std::vector<Found> out;
  for (const auto& t : tools::find_line_touches(glyphs, block(text))) {
    out.push_back({t.page, t.line, t.column_above, t.column_below, t.above, t.below});
  }
  return out;
}

TEST(LineGap, FindsInkThatMeetsAcrossTheLineBoundary) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<Found> expected;
  };
  const Case cases[] = {
      {"straight below", "v\nA\r", {{0, 1, 1, 1, 'v', 'A'}}},
      {"one column aside", "v\nB\r", {{0, 1, 1, 1, 'v', 'B'}}},
      {"two columns aside", "v\nC\r", {}},
      {"into the glyph to the left", " r\nR\r", {{0, 1, 2, 1, 'r', 'R'}}},
      {"into the glyph to the right", "R\n r\r", {}},  // R's ink is on top
      {"a blank line between", "v\n\nA\r", {}},
      {"nothing below", "  v\nA\r", {}},
      {"last and first lines of two pages", "v\rA\r", {}},
      {"counted per pair, on later pages and lines",
       "A\r\nvv A\nAA v\n   A\r",
       {{1, 2, 1, 1, 'v', 'A'}, {1, 2, 2, 2, 'v', 'A'}, {1, 3, 4, 4, 'v', 'A'}}},
      {"two blocks join", "\xDB\n\xDB\r", {}},
      {"a block and plain glyphs", "\xDB\nA\nv\n\xDB\r", {}},
      {"a block over a mark", "\xDB\n\x98\r", {{0, 1, 1, 1, 0xDB, 0x98}}},
      {"an ogonek over a block", "\x8F\n\xDB\r", {{0, 1, 1, 1, 0x8F, 0xDB}}},
      {"an ogonek over a mark", "\x8F\n\x98\r", {{0, 1, 1, 1, 0x8F, 0x98}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(touches_in(c.text), c.expected) << c.what;
  }
}

TEST(LineGap, NamesPageLineColumnAndBothCharacters) {
  const auto touches = tools::find_line_touches(glyphs, block("A\r\n\n v\n \x98\r"));
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(tools::describe_touch(touches[0]),
            "page 1, line 3, column 2: 'v' touches 'Ś' below it (line 4, column 2)");
}

// The build step: the real font, a text block that breaks the rule and one
// that keeps it.
class LineGapTool : public testing::Test {
 protected:
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("dm-line-gap-" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Runs the tool on `text`; returns its exit code, with stderr in `err`.
  int run(const std::string& text, std::string& err) {
    std::ofstream(dir / "text_block.bin", std::ios::binary) << text;
    const std::string command = std::string(DM_LINE_GAP_CHECK) + " " DM_GLYPHS_TXT " " +
                                (dir / "text_block.bin").string() + " " + (dir / "ok").string() +
                                " 2>" + (dir / "err").string();
    const int status = std::system(command.c_str());
    std::stringstream s;
    s << std::ifstream(dir / "err").rdbuf();
    err = s.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(LineGapTool, RefusesATailOverTheMarkOfACapital) {
  // "gry" over "ŚWIT": the tail of y meets the mark of Ś.
  const std::string text =
      "Tytul\r"
      "  gry\n    \x98WIT\r";
  std::string err;
  EXPECT_EQ(run(text, err), 1);
  EXPECT_NE(err.find("page 1, line 1, column 5: 'y' touches 'Ś' below it (line 2, column 5)"),
            std::string::npos)
      << err;
  EXPECT_FALSE(std::filesystem::exists(dir / "ok"));
}

TEST_F(LineGapTool, PassesLinesThatKeepClear) {
  // Descenders over ascenders, capitals and digits; a block over a capital.
  const std::string text = "gjpqy,;\nklTI10!\n\xDB\xDB\nAB\r";
  std::string err;
  EXPECT_EQ(run(text, err), 0) << err;
  EXPECT_TRUE(std::filesystem::exists(dir / "ok"));
}

}  // namespace
