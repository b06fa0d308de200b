// The checks an issue's background picture and module pass before the build
// takes them: each fault stopped with its pixel or byte, and what passes.
#include <gtest/gtest.h>

#include <functional>

#include "player/module_format.h"
#include "tools/background_png.h"
#include "tools/cpp_array.h"
#include "tools/font_png.h"
#include "tools/font_sheet.h"
#include "tools/iff_pbm.h"
#include "tools/issue_settings.h"
#include "tools/mazovia.h"
#include "tools/module_check.h"
#include "tools/module_effects.h"

namespace {

// A palette image that passes: paper panel, a dark ink, a frame of colour 20.
tools::PngImage good_indexed() {
  tools::PngImage image;
  image.width = 320;
  image.height = 200;
  image.indexed = true;
  image.indices.assign(64000, 20);
  for (int y = tools::panel_y0; y <= tools::panel_y1; ++y) {
    for (int x = tools::panel_x0; x <= tools::panel_x1; ++x) image.indices[y * 320 + x] = 53;
  }
  image.palette.assign(256 * 3, 0);
  for (int k = 0; k < 3; ++k) {
    image.palette[53 * 3 + k] = 240;  // paper
    image.palette[9 * 3 + k] = 20;    // ink
    image.palette[20 * 3 + k] = 100;
  }
  return image;
}

// The same picture without a palette: paper #F0F0F0, the frame #646464.
tools::PngImage good_rgb() {
  const tools::PngImage indexed = good_indexed();
  tools::PngImage image;
  image.width = 320;
  image.height = 200;
  image.rgba.resize(64000 * 4);
  for (size_t i = 0; i < 64000; ++i) {
    const uint8_t c = indexed.indices[i];
    for (int k = 0; k < 3; ++k) image.rgba[i * 4 + k] = indexed.palette[c * 3 + k];
    image.rgba[i * 4 + 3] = 255;
  }
  return image;
}

void set_rgb(tools::PngImage& image, int x, int y, uint32_t rgb) {
  uint8_t* p = &image.rgba[static_cast<size_t>(y * 320 + x) * 4];
  p[0] = static_cast<uint8_t>(rgb >> 16);
  p[1] = static_cast<uint8_t>(rgb >> 8);
  p[2] = static_cast<uint8_t>(rgb);
}

tools::Palette reserved_colours() {
  tools::Palette p{};
  for (int i = 0; i < 256; ++i) {
    if (tools::is_reserved_entry(i)) p[i * 3] = static_cast<uint8_t>(i == 9 ? 10 : 200 + (i - 80));
  }
  return p;
}

struct PictureCase {
  const char* name;
  std::function<tools::PngImage()> image;
  const char* message;
};

const PictureCase bad_pictures[] = {
    {"WrongSize",
     [] {
       auto i = good_rgb();
       i.width = 640;
       i.height = 400;
       return i;
     },
     "640 x 400 pixels; the background is 320 x 200"},
    {"PanelNotPaper",
     [] {
       auto i = good_indexed();
       i.indices[100 * 320 + 200] = 20;
       return i;
     },
     "pixel (200, 100) is #646464; the text panel, (40, 59) to (303, 194), is one colour"},
    {"PaletteAllTransparent",
     [] {
       auto i = good_indexed();
       i.palette_alpha.assign(256, 0);
       return i;
     },
     "pixel (0, 0) is transparent (alpha 0)"},
    {"PixelPastThePalette",
     [] {
       auto i = good_indexed();
       i.palette.resize(100 * 3);
       i.indices[0] = 120;
       return i;
     },
     "pixel (0, 0) is colour 120, past the palette's 100 entries"},
    {"TooManyColours",
     [] {
       auto i = good_rgb();
       for (int x = 0; x < 300; ++x)
         set_rgb(i, x, 0, 0x010000u * static_cast<uint32_t>(x % 256) + (x >= 256 ? 1 : 0));
       return i;
     },
     "colours; a background has at most 247"},
    {"Transparent",
     [] {
       auto i = good_rgb();
       i.rgba[(3 * 320 + 2) * 4 + 3] = 0;
       return i;
     },
     "pixel (2, 3) is transparent (alpha 0)"},
    {"PanelOfTwoColours",
     [] {
       auto i = good_rgb();
       set_rgb(i, 303, 194, 0xF0F0F1);
       return i;
     },
     "pixel (303, 194) is #F0F0F1; the text panel, (40, 59) to (303, 194), is one colour, the "
     "paper, #F0F0F0"},
    {"InkOnPaperTooFaint",
     [] {
       auto i = good_indexed();
       for (int k = 0; k < 3; ++k) i.palette[9 * 3 + k] = 200;
       return i;
     },
     "has a contrast of 1.5 : 1; the text needs at least 4.5 : 1"},
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class BadPicture : public testing::TestWithParam<PictureCase> {};

TEST_P(BadPicture, IsRefusedWithWhatAndWhere) {
  tools::Picture picture;
  std::string error;
  EXPECT_FALSE(tools::background_from_png(GetParam().image(), reserved_colours(), picture, error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(KitChecks, BadPicture, testing::ValuesIn(bad_pictures),
                         [](const auto& param_info) { return param_info.param.name; });

// A palette image as a paint program saves it, not laid out on the
// magazine's palette (a short palette, the paper in another entry, the
// ink's entry painted): read by its colours, like an RGB one.
TEST(KitChecks, APaintProgramsPaletteImageIsReadByItsColours) {
  tools::PngImage image = good_indexed();
  for (uint8_t& c : image.indices) c = c == 53 ? 3 : c;
  for (int k = 0; k < 3; ++k) image.palette[3 * 3 + k] = 240;
  image.indices[5 * 320 + 7] = 9;
  image.palette.resize(64 * 3);
  tools::Picture picture;
  std::string error;
  ASSERT_TRUE(tools::background_from_png(image, reserved_colours(), picture, error)) << error;
  EXPECT_EQ(picture.pixels[100 * 320 + 100], 53);
  EXPECT_EQ(picture.palette[53 * 3], 240);
  const uint8_t ink_pixel = picture.pixels[5 * 320 + 7];
  EXPECT_FALSE(tools::is_reserved_entry(ink_pixel));
  EXPECT_EQ(picture.palette[ink_pixel * 3], 20);  // the ink's colour, in a free entry
  EXPECT_EQ(picture.palette[9 * 3], reserved_colours()[9 * 3]);
}

TEST(KitChecks, APaletteImageKeepsItsIndicesAndPalette) {
  const tools::PngImage image = good_indexed();
  tools::Picture picture;
  std::string error;
  ASSERT_TRUE(tools::background_from_png(image, reserved_colours(), picture, error)) << error;
  EXPECT_EQ(picture.pixels, image.indices);
  EXPECT_TRUE(std::equal(image.palette.begin(), image.palette.end(), picture.palette.begin()));
}

// Without a palette: the panel's colour becomes entry 53, the others the
// free entries in the order they first appear (0, 1, ... past 9, 53 and
// 80-87), and the ink and cursor entries the reserved colours.
TEST(KitChecks, AColourImageGetsThePaperAtFiftyThreeAndFreeEntriesForTheRest) {
  tools::PngImage image = good_rgb();
  for (int x = 0; x < 20; ++x) set_rgb(image, x, 0, (static_cast<uint32_t>(x) * 8) << 16 | 7);
  tools::Picture picture;
  std::string error;
  ASSERT_TRUE(tools::background_from_png(image, reserved_colours(), picture, error)) << error;
  const auto entry = [&](int x, int y) { return int{picture.pixels[y * 320 + x]}; };
  EXPECT_EQ(entry(100, 100), 53);
  EXPECT_EQ(picture.palette[53 * 3], 0xF0);
  std::vector<int> row;
  for (int x = 0; x < 20; ++x) row.push_back(entry(x, 0));
  EXPECT_EQ(row, (std::vector<int>{0,  1,  2,  3,  4,  5,  6,  7,  8,  10,
                                   11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
  EXPECT_EQ(entry(20, 0), 21);  // the frame's grey, first seen after them
  for (int i : {9, 80, 83, 87}) EXPECT_EQ(picture.palette[i * 3], reserved_colours()[i * 3]) << i;
  EXPECT_EQ(picture.palette[20 * 3], 19 * 8);  // the row's 20th colour
}

// The program scans even offsets for "CM" then "AP" and "BO" then "DY": a
// palette that spells "BO" (or "CM") at an even offset would stop it before
// the chunk. The writer drops the low two bits there, which the VGA never
// sees, and the program finds both chunks.
TEST(KitChecks, APaletteThatSpellsATagIsWrittenSoTheProgramStillFindsTheChunks) {
  tools::Picture picture;
  picture.pixels.assign(64000, 53);
  picture.palette.fill(0);
  picture.palette[30] = 'B';  // entry 10's red and green: offset 78 of the file
  picture.palette[31] = 'O';
  picture.palette[60] = 'C';
  picture.palette[61] = 'M';
  const tools::Palette wanted = picture.palette;
  EXPECT_FALSE(tools::program_finds_chunks(tools::write_pbm(picture)));
  const std::vector<uint8_t> file = tools::write_findable_pbm(picture);
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(tools::program_finds_chunks(file));
  for (size_t i = 0; i < wanted.size(); ++i)
    EXPECT_EQ(picture.palette[i] >> 2, wanted[i] >> 2) << i;
  tools::Picture back;
  ASSERT_TRUE(tools::read_pbm(file, back));
  EXPECT_EQ(back.pixels, picture.pixels);
}

// A font sheet drawn as a PNG: our glyphs drawn into one, in two colours of
// its own, read back the same; a third colour, ink in a cell without a glyph
// and ink beside the cells are refused at their pixel.
TEST(KitChecks, AFontSheetPngReadsBackAsItsGlyphs) {
  std::vector<tools::Glyph> glyphs;
  std::string error;
  ASSERT_TRUE(tools::parse_glyphs(tools::glyphs_text([] {
                                    std::vector<tools::Glyph> g;
                                    for (int b = 0; b < 256; ++b) {
                                      if (!tools::has_glyph(static_cast<uint8_t>(b))) continue;
                                      tools::Glyph glyph;
                                      glyph.byte = static_cast<uint8_t>(b);
                                      glyph.ink[1 + b % 6][b % 5] = true;  // some ink of its own
                                      g.push_back(glyph);
                                    }
                                    return g;
                                  }()),
                                  glyphs, error))
      << error;
  const std::vector<uint8_t> sheet = tools::draw_font_sheet(glyphs);
  tools::PngImage image;
  image.width = 320;
  image.height = 200;
  image.rgba.resize(64000 * 4);
  for (size_t i = 0; i < 64000; ++i) {
    const bool ink = sheet[i] == tools::ink_colour;
    for (int k = 0; k < 3; ++k) image.rgba[i * 4 + k] = ink ? 0x10 : 0xE0;
    image.rgba[i * 4 + 3] = 255;
  }
  std::vector<tools::Glyph> back;
  ASSERT_TRUE(tools::glyphs_from_png(image, back, error)) << error;
  ASSERT_EQ(back.size(), glyphs.size());
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].byte, glyphs[i].byte);
    EXPECT_EQ(back[i].ink, glyphs[i].ink) << "byte " << int{glyphs[i].byte};
  }
  const struct {
    int x, y;
    uint8_t grey;
    const char* message;
  } faults[] = {
      {3, 2, 0x80, "pixel (3, 2) is #808080; the ink is #101010"},
      {32 * 6 + 2, 3, 0x10, "pixel (194, 3) is ink in the cell of byte 0x20, which has no glyph"},
      {318, 0, 0x10, "pixel (318, 0) is ink outside the cells"},
      {10, 45, 0x10, "pixel (10, 45) is ink outside the cells"},
  };
  for (const auto& f : faults) {
    tools::PngImage spoiled = image;
    for (int k = 0; k < 3; ++k) spoiled.rgba[(f.y * 320 + f.x) * 4 + k] = f.grey;
    EXPECT_FALSE(tools::glyphs_from_png(spoiled, back, error)) << f.message;
    EXPECT_NE(error.find(f.message), std::string::npos) << error;
  }
}

// Where the cases below write (player/module_format.h).
constexpr size_t sample_1 = player::sample_record_offset;
constexpr size_t sample_2 = sample_1 + player::sample_record_size;
constexpr size_t song_length = player::song_length_offset_31;
constexpr size_t orders = player::order_offset_31;
constexpr size_t signature = player::signature_offset;

// A small module the player can play: "M.K.", one pattern, one sample of 100
// words looping over its second half.
std::vector<uint8_t> good_module() {
  std::vector<uint8_t> m(player::header_size + player::pattern_size(4) + 200, 0);
  m[sample_1 + player::sample_length_field + 1] = 100;  // length in words
  m[sample_1 + player::sample_volume_field] = 64;
  m[sample_1 + player::sample_loop_start_field + 1] = 50;  // words
  m[sample_1 + player::sample_loop_length_field + 1] = 50;
  m[song_length] = 1;
  std::copy_n("M.K.", 4, m.begin() + signature);
  return m;
}

struct ModuleCase {
  const char* name;
  std::function<void(std::vector<uint8_t>&)> spoil;
  const char* message;
};

const ModuleCase bad_modules[] = {
    {"ShorterThanAHeader", [](auto& m) { m.resize(500); },
     "500 bytes, shorter than a module's header (600 bytes with 15 samples)"},
    {"UnknownSignature", [](auto& m) { std::copy_n("10CH", 4, m.begin() + signature); },
     "byte 1080: signature \"10CH\", which the player does not know"},
    {"LowerCaseSignature", [](auto& m) { std::copy_n("m.k.", 4, m.begin() + signature); },
     "signature \"m.k.\""},
    {"NoSongLength", [](auto& m) { m[song_length] = 0; }, "byte 950: song length 0"},
    {"SongTooLong", [](auto& m) { m[song_length] = 129; }, "song length 129"},
    {"OrderEntry255", [](auto& m) { m[orders + 100] = 255; },
     "byte 1052: order entry 100 is pattern 255"},
    {"TooManyPatterns",
     [](auto& m) {
       std::copy_n("8CHN", 4, m.begin() + signature);
       m[orders + 1] = 64;
     },
     "65 patterns of 8 channels are 133,120 bytes; the magazine has room for 131,072 (64 patterns"},
    {"SampleTooLong",
     [](auto& m) {
       m[sample_1 + player::sample_length_field] = 0x80;
       m[sample_1 + player::sample_length_field + 1] = 0x00;
     },
     "sample 1 (byte 20): 65,536 bytes; the player loads samples of up to 65,534"},
    {"FinetuneAbove15", [](auto& m) { m[sample_1 + player::sample_finetune_field] = 16; },
     "sample 1 (byte 20): finetune 16"},
    {"VolumeAbove64", [](auto& m) { m[sample_2 + player::sample_volume_field] = 65; },
     "sample 2 (byte 50): volume 65"},
    {"LoopPastTheEnd",
     [](auto& m) {
       m[sample_1 + player::sample_loop_start_field] = 0;
       m[sample_1 + player::sample_loop_start_field + 1] = 101;
     },
     "sample 1 (byte 20): its loop starts at byte 202, past the sample's end (200 bytes)"},
    {"CutOff", [](auto& m) { m.resize(m.size() - 1); },
     "ends at byte 2,307, but its patterns and samples run to byte 2,308"},
};

void PrintTo(const ModuleCase& c, std::ostream* os) { *os << c.name; }

class BadModule : public testing::TestWithParam<ModuleCase> {};

TEST_P(BadModule, IsRefusedWithWhatAndWhere) {
  std::vector<uint8_t> m = good_module();
  GetParam().spoil(m);
  tools::ModuleSummary summary;
  std::string error;
  EXPECT_FALSE(tools::check_module(m, summary, error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(KitChecks, BadModule, testing::ValuesIn(bad_modules),
                         [](const auto& param_info) { return param_info.param.name; });

// Files of other kinds are named by their content, whatever they are called.
struct ForeignCase {
  const char* name;
  size_t offset;
  std::string magic;
  const char* message;
};

const ForeignCase foreign_files[] = {
    {"Xm", 0, "Extended Module: tune",
     "an XM module (FastTracker 2); the magazine plays "
     "ProTracker modules (4, 6 or 8 channels): save it"},
    {"S3m", 44, "SCRM", "an S3M module (Scream Tracker 3); the magazine plays ProTracker"},
    {"It", 0, "IMPM", "an IT module (Impulse Tracker)"},
    {"Med", 0, "MMD1", "a MED module"},
    {"Mtm", 0, "MTM\x10", "an MTM module (MultiTracker)"},
    {"Png", 0, "\x89PNG\r\n\x1A\n", "a PNG picture, not a module; the magazine plays ProTracker"},
    {"Wav", 0, std::string("RIFF\x24\0\0\0WAVE", 12), "a WAV sound, not a module"},
    {"Html", 0, "\n<!DOCTYPE HTML><title>404", "a web page (HTML), not a module"},
};

void PrintTo(const ForeignCase& c, std::ostream* os) { *os << c.name; }

class ForeignFile : public testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignFile, IsNamedByItsContent) {
  std::vector<uint8_t> file(2048, 0);
  std::copy(GetParam().magic.begin(), GetParam().magic.end(), file.begin() + GetParam().offset);
  tools::ModuleSummary summary;
  std::string error;
  EXPECT_FALSE(tools::check_module(file, summary, error));
  EXPECT_EQ(error.find(GetParam().message), 0u) << error;
}

INSTANTIATE_TEST_SUITE_P(KitChecks, ForeignFile, testing::ValuesIn(foreign_files),
                         [](const auto& param_info) { return param_info.param.name; });

TEST(KitChecks, ForeignFormatLeavesProTrackerModulesAndNamesAnEmptyFile) {
  // A module whose title begins like another format's magic is still a module.
  std::vector<uint8_t> m = good_module();
  std::copy_n("IMPM", 4, m.begin());
  EXPECT_FALSE(tools::foreign_format(m).has_value());
  tools::ModuleSummary summary;
  std::string error;
  EXPECT_TRUE(tools::check_module(m, summary, error)) << error;
  EXPECT_FALSE(tools::check_module({}, summary, error));
  EXPECT_EQ(error.find("an empty file, not a module"), 0u) << error;
}

TEST(KitChecks, ModulesThePlayerPlaysPass) {
  tools::ModuleSummary summary;
  std::string error;
  std::vector<uint8_t> m = good_module();
  ASSERT_TRUE(tools::check_module(m, summary, error)) << error;
  EXPECT_EQ(summary.channels, 4);
  EXPECT_EQ(summary.samples, 31);
  EXPECT_EQ(summary.card_bytes, 201u);
  m.push_back(0);  // bytes after the samples are left alone
  EXPECT_TRUE(tools::check_module(m, summary, error)) << error;
  // 64 patterns of 8 channels just fit.
  std::vector<uint8_t> eight(player::header_size + 64 * player::pattern_size(8), 0);
  eight[song_length] = 64;
  for (int i = 0; i < 64; ++i) eight[orders + i] = static_cast<uint8_t>(i);
  std::copy_n("8CHN", 4, eight.begin() + signature);
  ASSERT_TRUE(tools::check_module(eight, summary, error)) << error;
  EXPECT_EQ(summary.patterns, 64);
  // An old 15-sample module: no signature, patterns from byte 600.
  std::vector<uint8_t> old(player::header_size_15 + player::pattern_size(4) + 20, 0);
  old[sample_1 + player::sample_length_field + 1] = 10;
  old[player::song_length_offset_15] = 1;
  ASSERT_TRUE(tools::check_module(old, summary, error)) << error;
  EXPECT_EQ(summary.samples, 15);
}

}  // namespace

// The effects the player leaves out or plays otherwise, counted over the
// patterns the song plays, in one warning line; a module without them gets
// none.
TEST(KitChecks, EffectsThePlayerIgnoresOrPlaysOtherwiseAreCounted) {
  std::vector<uint8_t> m = good_module();
  tools::ModuleSummary summary;
  std::string error;
  ASSERT_TRUE(tools::check_module(m, summary, error)) << error;
  EXPECT_EQ(tools::effects_warning(m, summary), "");
  const auto put = [&](int row, int channel, uint8_t effect, uint8_t param) {
    const player::CellBytes b = player::encode_cell({1, 428, effect, param});
    std::copy_n(b.bytes, 4, m.begin() + 1084 + (row * 4 + channel) * 4);
  };
  put(0, 0, 0x7, 0x12);  // tremolo
  put(1, 1, 0x7, 0x34);
  put(2, 2, 0xE, 0x62);  // pattern loop
  put(3, 3, 0xE, 0xD0);  // note delay 0
  put(4, 0, 0xD, 0x70);  // a break to row 70
  put(5, 1, 0xE, 0xC0);  // note cut at tick 0
  put(6, 2, 0xA, 0x10);  // a volume slide, played as written
  ASSERT_TRUE(tools::check_module(m, summary, error)) << error;
  EXPECT_EQ(tools::effects_warning(m, summary),
            "effects the player ignores: 7xy tremolo (2 cells), E6x pattern loop (1 cell); "
            "effects it plays otherwise: EC0 cuts nothing (ProTracker cuts the note at once) "
            "(1 cell), ED0 leaves its note unplayed (1 cell), Dxx past row 63 enters the next "
            "pattern at row 63 (ProTracker: row 0) (1 cell)");
}

// An issue's settings over ours: what they give, and each wrong line named.
TEST(KitChecks, SettingsGiveTheTitleLanguageAndConsoleLines) {
  tools::IssueSettings s;
  std::vector<std::string> errors;
  std::string ours;
  ASSERT_TRUE(tools::read_file(DM_SETTINGS_TXT, ours));
  ASSERT_TRUE(tools::read_settings("ours", ours, s, errors));
  EXPECT_EQ(tools::farewell_text(s),
            "Remember, BRENVOLT rules !!!\n\r15-04-1995 Wroc\x9C"
            "aw\n\r");
  ASSERT_TRUE(tools::read_settings("issue",
                                   "\xEF\xBB\xBFtitle = Kwadrat\r\nlanguage = english\r\n"
                                   "farewell = Cześć!\r\nfarewell =\r\n",
                                   s, errors));
  EXPECT_EQ(s.title, "Kwadrat");
  EXPECT_EQ(s.language, tools::Language::english);
  EXPECT_EQ(tools::farewell_text(s), "Cze\x9E\x8D!\n\r\n\r");
  EXPECT_EQ(tools::banner_text(s), "\n\n\rBrenvolt house startup ...\n\n\r");  // ours kept
  const struct {
    const char* line;
    const char* message;
  } bad[] = {
      {"farewell = costs $5", "issue:1: farewell: '$' ends a console text"},
      {"greeting = café", "issue:1: greeting: character 'é' (U+00E9): a console line holds"},
      {"banner = abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzab",
       "issue:1: banner: 80 characters; a console line has at most 79"},
      {"language = german", "issue:1: language \"german\": the kit knows polish and english"},
      {"colour = red", "issue:1: unknown key \"colour\""},
      {"just words", "issue:1: \"just words\": not a setting"},
      {"title =", "issue:1: the title has 1 to 60 characters"},
      {"title = \"Quoted\"", "issue:1: the title holds one of"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.line);
    errors.clear();
    EXPECT_FALSE(tools::read_settings("issue", c.line, s, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(c.message, 0), 0u) << errors[0];
  }
}
