// The issue the kit builds from tests/issue_kit/fixture (three short
// articles, a colour PNG background, the font drawn as a PNG, a module
// composed by our tools): the
// hosted magazine shows its pages pixel for pixel as the content tools draw
// them and plays its tune; the web page and the DOS program carry its text
// and its module. Then spoiled copies of the folder, each stopped by
// `build.sh issue` with one line naming the file and what is wrong.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/module_format.h"
#include "tests/host/child_process.h"
#include "tests/host/png_reader.h"

namespace {

namespace fs = std::filesystem;
using host::test::file_exists;
using host::test::read_file;
using host::test::run_child;

const std::string out = DM_KIT_OUT;
const std::string issue = out + "/issue";
const std::string generated = issue + "/native-build/content/generated";
constexpr int build_ms = 1'800'000;

std::vector<uint8_t> bytes_of(const std::string& path) {
  const std::string s = read_file(path);
  return {s.begin(), s.end()};
}

bool contains(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle) {
  return !needle.empty() && std::search(haystack.begin(), haystack.end(), needle.begin(),
                                        needle.end()) != haystack.end();
}

// The line of the fixture build's log that says why an output was skipped.
std::string skip_reason(const std::string& output) {
  std::istringstream log(read_file(out + "/build.log"));
  for (std::string line; std::getline(log, line);) {
    if (line.rfind(output + ": skipped", 0) == 0) return line;
  }
  return output + ": not built (see " + out + "/build.log)";
}

// The fixture's text block (its pages and one empty page behind them).
std::vector<uint8_t> text_block() { return bytes_of(generated + "/text_block.bin"); }
std::vector<uint8_t> fixture_module() { return bytes_of(out + "/src/music/kwadrat.mod"); }

// Colours as the VGA's 6-bit DAC shows them, whoever widened them to 8 bits.
std::vector<uint8_t> dac_colours(const host::PngImage& image) {
  std::vector<uint8_t> v = image.rgb;
  for (uint8_t& c : v) c = static_cast<uint8_t>(c >> 2);
  return v;
}

TEST(IssueKit, TheHostedMagazineShowsTheFixturesPagesAndPlaysItsTune) {
  ASSERT_TRUE(file_exists(issue + "/hosted/diskmag")) << read_file(out + "/build.log");
  ASSERT_EQ(bytes_of(issue + "/hosted/tormiel.mo4"), fixture_module());
  const fs::path dir = fs::path(out) / "hosted-run";
  fs::create_directories(dir);
  // Contents page 0; "Grafika w trybie X" (page 0 line 3, pages 3-4); the
  // next arrow (page 4); the right button twice: the contents, the end.
  std::ofstream(dir / "mouse.txt") << "1 move 120 100\n"
                                      "40 move 100 86\n40 press left\n42 release left\n"
                                      "80 move 10 150\n85 press left\n87 release left\n"
                                      "250 press right\n252 release right\n"
                                      "280 press right\n282 release right\n";
  // In the hosted folder, as a reader starts it: tormiel.mo4 beside it.
  const auto run = run_child(
      {"/bin/sh", "-c",
       "cd '" + issue + "/hosted' && exec ./diskmag --headless --frames 400 --mouse '" +
           (dir / "mouse.txt").string() + "' --screenshot 35:'" + (dir / "contents.png").string() +
           "' --screenshot 75:'" + (dir / "article.png").string() + "' --screenshot 120:'" +
           (dir / "next.png").string() + "' --record-audio '" + (dir / "tune.wav").string() +
           "' --report '" + (dir / "report.json").string() + "'"});
  ASSERT_EQ(run.status, 0) << run;
  const std::string report = read_file((dir / "report.json").string());
  EXPECT_NE(report.find("\"ended\": \"exit\""), std::string::npos) << report;

  const struct {
    const char* shot;
    int page;
    const char* x;
    const char* y;
  } shots[] = {{"contents.png", 0, "120", "100"},
               {"article.png", 3, "100", "86"},
               {"next.png", 4, "10", "150"}};
  for (const auto& s : shots) {
    const std::string drawn = (dir / ("drawn-" + std::string(s.shot))).string();
    const auto render =
        run_child({DM_RENDER_PAGE, generated + "/text_block.bin", generated + "/font_sheet.iff",
                   generated + "/background.iff", std::to_string(s.page), drawn, s.x, s.y});
    ASSERT_EQ(render.status, 0) << render;
    const host::PngImage shown = host::read_png((dir / s.shot).string());
    const host::PngImage expected = host::read_png(drawn);
    ASSERT_TRUE(shown.error.empty() && expected.error.empty()) << shown.error << expected.error;
    EXPECT_TRUE(dac_colours(shown) == dac_colours(expected))
        << s.shot << " is not page " << s.page << " of the fixture as the tools draw it";
  }

  // The font is the fixture's own, drawn as a PNG: the sheet the build drew
  // has its ink where the fixture's has.
  const auto ink_of = [](const std::string& path) {
    const host::PngImage sheet = host::read_png(path);
    std::vector<bool> ink;
    for (size_t i = 0; i + 2 < sheet.rgb.size(); i += 3) {
      ink.push_back(!std::equal(sheet.rgb.begin() + static_cast<long>(i),
                                sheet.rgb.begin() + static_cast<long>(i) + 3, sheet.rgb.end() - 3));
    }
    return ink;
  };
  EXPECT_EQ(ink_of(generated + "/font_sheet.png"), ink_of(out + "/src/font/font_sheet.png"));

  // The tune: the run's four seconds, from start-up to the end, are not
  // silent.
  const std::vector<uint8_t> audio = bytes_of((dir / "tune.wav").string());
  ASSERT_GT(audio.size(), 44u + 100'000u);
  size_t loud = 0;
  for (size_t i = 44; i + 1 < audio.size(); i += 2) {
    const int16_t v = static_cast<int16_t>(audio[i] | (audio[i + 1] << 8));
    loud += v > 2000 || v < -2000;
  }
  EXPECT_GT(loud, 1000u) << "the fixture's tune is silent";
}

TEST(IssueKit, TheWebPageCarriesTheFixture) {
  const std::string web = issue + "/web";
  if (!file_exists(web + "/index.html")) GTEST_SKIP() << skip_reason("web");
  EXPECT_EQ(bytes_of(web + "/tormiel.mo4"), fixture_module());
  EXPECT_TRUE(contains(bytes_of(web + "/diskmag.wasm"), text_block()))
      << "the page's machine does not hold the fixture's text";
}

TEST(IssueKit, TheDosProgramCarriesTheFixture) {
  const std::string dos = issue + "/dos";
  if (!file_exists(dos + "/DISKMAG.EXE")) GTEST_SKIP() << skip_reason("DOS");
  EXPECT_EQ(bytes_of(dos + "/TORMIEL.MO4"), fixture_module());
  EXPECT_TRUE(contains(bytes_of(dos + "/DISKMAG.EXE"), text_block()))
      << "DISKMAG.EXE does not hold the fixture's text";
}

// A 24-bit PNG of w x h: the fixture's layout in `colours` colours (a
// gradient over the masthead), or one colour everywhere but the panel.
void write_rgb_png(const std::string& path, int w, int h, int colours) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool panel = x >= 37 && x <= 306 && y >= 56 && y <= 196;
      const int shade = (y * w + x) % colours;
      png_byte* p = &row[static_cast<size_t>(x) * 3];
      p[0] = panel ? 0xF4 : static_cast<png_byte>(shade & 0xFF);
      p[1] = panel ? 0xEC : static_cast<png_byte>(shade >> 8);
      p[2] = panel ? 0xD8 : 0x40;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

struct Spoil {
  const char* name;
  std::string file;  // in the folder
  void (*spoil)(const fs::path& folder);
  const char* message;
};

TEST(IssueKit, ASpoiledSourceStopsTheBuildWithOneLineNamingTheFile) {
  const fs::path src = fs::path(out) / "src";
  ASSERT_TRUE(fs::exists(src / "text")) << read_file(out + "/build.log");
  const Spoil spoils[] = {
      {"too many colours", "pictures/background.png",
       [](const fs::path& f) {
         write_rgb_png((f / "pictures/background.png").string(), 320, 200, 400);
       },
       ": 401 colours; a background has at most 247"},
      {"wrong size", "pictures/background.png",
       [](const fs::path& f) {
         write_rgb_png((f / "pictures/background.png").string(), 640, 400, 4);
       },
       ": 640 x 400 pixels; the background is 320 x 200"},
      {"unknown signature", "music/kwadrat.mod",
       [](const fs::path& f) {
         std::fstream m(f / "music/kwadrat.mod", std::ios::in | std::ios::out | std::ios::binary);
         m.seekp(player::signature_offset);
         m.write("10CH", 4);
       },
       ": byte 1080: signature \"10CH\", which the player does not know"},
      {"line over the limit", "text/01-wstep.txt",
       [](const fs::path& f) {
         std::ofstream(f / "text/01-wstep.txt", std::ios::app)
             << "Ten wiersz ma o wiele za dużo znaków, by zmieścić się w oknie.\n";
       },
       ":9: page 2 (1st of the file), line 8: 62 characters, at most 44"},
  };
  for (const Spoil& s : spoils) {
    SCOPED_TRACE(s.name);
    const fs::path folder = fs::path(out) / "spoiled";
    fs::remove_all(folder);
    fs::copy(src, folder, fs::copy_options::recursive);
    s.spoil(folder);
    const auto run = run_child({"/bin/sh", "-c",
                                "DM_NO_INSTALL=1 '" DM_ROOT_DIR "/build.sh' issue '" +
                                    folder.string() + "' '" + out + "/spoiled-issue' 2>&1"},
                               build_ms);
    EXPECT_NE(run.status, 0) << run;
    const std::string line_start = (folder / s.file).string() + s.message;
    size_t lines = 0;
    std::istringstream output(run.out);
    for (std::string line; std::getline(output, line);) {
      if (line.rfind(line_start, 0) == 0) ++lines;
    }
    EXPECT_EQ(lines, 1u) << "wanted one line starting \"" << line_start << "\" in:\n" << run.out;
  }
}

}  // namespace
