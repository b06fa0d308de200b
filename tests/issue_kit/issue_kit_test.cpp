// The issue the kit builds from tests/issue_kit/fixture (an English issue of
// three short articles written as plain paragraphs, its own settings, a
// colour PNG background, the font drawn as a PNG, a module composed by our
// tools): the hosted magazine shows its pages pixel for pixel as the content
// tools draw them, prints the issue's console lines and plays its tune; the
// previews are those pages; the web page and the DOS program carry its text
// and its module. Then spoiled copies of the folder, each stopped by
// `build.sh issue` with one line naming the file and what is wrong, and the
// kit's tools given what a writer might give them.
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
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
  // The console lines of the fixture's settings, not ours.
  for (const char* line :
       {"Square house startup ...\n\n\r", "\n\rSquare 3/96, made with the kit\n\r",
        "See you in the next Square!\n\rMarch 1996\n\r"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
  }
  EXPECT_EQ(run.out.find("Brenvolt"), std::string::npos) << run.out;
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

// Every page drawn as the program shows it, a contact sheet of them, and the
// count in the build's last line.
TEST(IssueKit, ThePreviewsAreTheFixturesPages) {
  const std::string log = read_file(out + "/build.log");
  EXPECT_NE(log.find("\n6 of 105 pages\n"), std::string::npos) << log;
  const std::string sheet = read_file(issue + "/index.html");
  EXPECT_NE(sheet.find("<title>SQUARE"), std::string::npos) << sheet;
  for (int p = 0; p < 7; ++p) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d.png", p);
    const std::string png = issue + "/pages/" + name;
    SCOPED_TRACE(png);
    if (p == 6) {
      EXPECT_FALSE(file_exists(png));
      continue;
    }
    EXPECT_NE(sheet.find(std::string("pages/") + name), std::string::npos);
    const std::string drawn = out + "/drawn-" + name;
    const auto render =
        run_child({DM_RENDER_PAGE, generated + "/text_block.bin", generated + "/font_sheet.iff",
                   generated + "/background.iff", std::to_string(p), drawn});
    ASSERT_EQ(render.status, 0) << render;
    const host::PngImage preview = host::read_png(png);
    const host::PngImage expected = host::read_png(drawn);
    ASSERT_TRUE(preview.error.empty() && expected.error.empty()) << preview.error << expected.error;
    EXPECT_TRUE(preview.rgb == expected.rgb);
  }
}

TEST(IssueKit, TheWebPageCarriesTheFixture) {
  const std::string web = issue + "/web";
  if (!file_exists(web + "/index.html")) GTEST_SKIP() << skip_reason("web");
  EXPECT_NE(read_file(web + "/index.html").find("<title>SQUARE"), std::string::npos);
  EXPECT_EQ(bytes_of(web + "/tormiel.mo4"), fixture_module());
  EXPECT_TRUE(contains(bytes_of(web + "/diskmag.wasm"), text_block()))
      << "the page's machine does not hold the fixture's text";
}

// The issue as text beside the program and the page: the contents, then
// every article of the fixture under its title and author, in order.
TEST(IssueKit, TheIssueAsTextListsTheFixturesArticles) {
  std::vector<std::string> headings = {"[page 0]\n", "[page 1]\n"};
  std::vector<fs::path> articles;
  for (const auto& entry : fs::directory_iterator(out + "/src/text"))
    if (entry.path().filename().string() >= "01") articles.push_back(entry.path());
  std::sort(articles.begin(), articles.end());
  for (const fs::path& article : articles) {
    std::istringstream source(read_file(article.string()));
    std::string line;
    std::getline(source, line);  // "@article TITLE | AUTHOR"
    const size_t bar = line.find(" | ");
    ASSERT_TRUE(line.starts_with("@article ") && bar != std::string::npos) << article;
    headings.push_back("\n" + line.substr(9, bar - 9) + " — " + line.substr(bar + 3) + ", page");
  }
  ASSERT_GT(headings.size(), 2u);
  for (const std::string& folder : {issue + "/hosted", issue + "/web"}) {
    if (!file_exists(folder + "/index.html") && folder.ends_with("/web")) continue;
    const std::string text = read_file(folder + "/tormiel.txt");
    size_t at = 0;
    for (const std::string& heading : headings) {
      const size_t found = text.find(heading, at);
      ASSERT_NE(found, std::string::npos) << folder << ": " << heading << " after byte " << at;
      at = found + heading.size();
    }
  }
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
      {"an article of its @article line alone", "text/03-goodbye.txt",
       [](const fs::path& f) {
         std::ofstream(f / "text/03-goodbye.txt") << "@article Goodbye | Owl\n";
       },
       ":1: the article has no text"},
      {"a Latin-2 file", "text/01-a-word-first.txt",
       [](const fs::path& f) {
         std::ofstream(f / "text/01-a-word-first.txt")
             << "@article A word first | Owl\n\nZa\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1 ja\xBC\xF1.\n";
       },
       ":3: not UTF-8: it looks like ISO 8859-2; save it as UTF-8"},
      {"an XM named .mod", "music/kwadrat.mod",
       [](const fs::path& f) {
         std::ofstream(f / "music/kwadrat.mod", std::ios::binary)
             << "Extended Module: kwadrat" << std::string(3000, '\0');
       },
       ": an XM module"},
      {"an S3M beside nothing else", "music/kwadrat.s3m",
       [](const fs::path& f) {
         fs::remove(f / "music/kwadrat.mod");
         std::ofstream(f / "music/kwadrat.s3m", std::ios::binary)
             << std::string(44, '\0') << "SCRM" << std::string(3000, '\0');
       },
       ": an S3M module"},
      {"two modules", "music",
       [](const fs::path& f) { fs::copy_file(f / "music/kwadrat.mod", f / "music/second.mod"); },
       ": 2 modules ("},
      {"a folder for the module", "music/kwadrat.mod",
       [](const fs::path& f) {
         fs::remove(f / "music/kwadrat.mod");
         fs::create_directory(f / "music/kwadrat.mod");
       },
       ": a folder, not a file"},
      {"a folder for the background", "pictures/background.png",
       [](const fs::path& f) {
         fs::remove(f / "pictures/background.png");
         fs::create_directory(f / "pictures/background.png");
       },
       ": a folder, not a file"},
      {"a folder for an article", "text/04-more.txt",
       [](const fs::path& f) { fs::create_directory(f / "text/04-more.txt"); },
       ": a folder, not a file"},
      {"the font twice", "font",
       [](const fs::path& f) {
         fs::copy_file(DM_ROOT_DIR "/content/font/glyphs.txt", f / "font/glyphs.txt");
       },
       ": both glyphs.txt and font_sheet.png"},
      {"a console line with a dollar", "settings.txt",
       [](const fs::path& f) {
         std::ofstream(f / "settings.txt", std::ios::app) << "farewell = $5\n";
       },
       ":9: farewell: '$' ends a console text"},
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

// A source restored with an older date than the build's outputs (from a
// backup, an unzipped folder) is built again all the same.
TEST(IssueKit, ARebuildFollowsTheSourcesContentWhateverItsDate) {
  const fs::path src = fs::path(out) / "src";
  const fs::path folder = fs::path(out) / "dated";
  const std::string built = out + "/dated-issue";
  fs::remove_all(folder);
  fs::copy(src, folder, fs::copy_options::recursive);
  const auto build = [&] {
    return run_child({"/bin/sh", "-c",
                      "DM_NO_INSTALL=1 '" DM_ROOT_DIR "/build.sh' issue '" + folder.string() +
                          "' '" + built + "' 2>&1"},
                     build_ms);
  };
  const auto first = build();
  ASSERT_EQ(first.status, 0) << first;
  const fs::path article = folder / "text/01-a-word-first.txt";
  const auto old_date = fs::last_write_time(article) - std::chrono::hours(24 * 365);
  std::ofstream(article) << "@article A word first | Owl\n\nA sentence from the backup.\n";
  fs::last_write_time(article, old_date);
  const auto again = build();
  ASSERT_EQ(again.status, 0) << again;
  const std::string page = "A sentence from the backup.";
  EXPECT_TRUE(contains(bytes_of(built + "/native-build/content/generated/text_block.bin"),
                       {page.begin(), page.end()}))
      << "the build kept the text of before";
}

// The kit's tools given what a writer might give them: each stops with its
// one line (or draws what it can), never crashes, hangs or leaves half a
// file.
TEST(IssueKit, TheToolsTakeWhatAWriterGivesThem) {
  const fs::path dir = fs::path(out) / "tools";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string block = generated + "/text_block.bin";
  ASSERT_TRUE(file_exists(block)) << read_file(out + "/build.log");
  const std::string fifo = (dir / "fifo.mod").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A font all ink: every glyph touches the one below it.
  std::istringstream glyphs(read_file(DM_ROOT_DIR "/content/font/glyphs.txt"));
  std::ofstream ink(dir / "ink.txt");
  for (std::string line; std::getline(glyphs, line);) {
    const bool row = line.size() == 6 && line.find_first_not_of(".#") == std::string::npos;
    ink << (row ? "######" : line) << "\n";
  }
  ink.close();
  const std::string module = out + "/src/music/kwadrat.mod";
  const struct {
    const char* name;
    std::vector<std::string> command;
    int status;
    const char* message;  // in its standard error
    const char* no_file;  // left behind by no run
  } cases[] = {
      {"cursor left of and above the screen",
       {DM_RENDER_PAGE, block, generated + "/font_sheet.iff", generated + "/background.iff", "3",
        (dir / "a.png").string(), "-5", "-7"},
       0,
       "",
       nullptr},
      {"cursor partly off the bottom right",
       {DM_RENDER_PAGE, block, generated + "/font_sheet.iff", generated + "/background.iff", "3",
        (dir / "b.png").string(), "315", "195"},
       0,
       "",
       nullptr},
      {"a page that is no number", {DM_PRINT_PAGE, block, "abc"}, 2, "usage:", nullptr},
      {"a page past the issue", {DM_PRINT_PAGE, block, "7"}, 1, "no page 7", nullptr},
      {"a pipe for the module",
       {DM_MODULE_CHECK, fifo, (dir / "m.mo4").string()},
       1,
       "not a regular file",
       "m.mo4"},
      {"a folder for the module",
       {DM_MODULE_CHECK, dir.string(), (dir / "m.mo4").string()},
       1,
       "a folder, not a file",
       "m.mo4"},
      {"the file-size limit",
       {"/bin/sh", "-c",
        "ulimit -f 4 && exec " DM_MODULE_CHECK " '" + module + "' '" + (dir / "big.mo4").string() +
            "'"},
       1,
       "big.mo4: cannot write: File too large",
       "big.mo4"},
      {"a font all ink",
       {DM_LINE_GAP_CHECK, (dir / "ink.txt").string(), block, (dir / "gaps.ok").string()},
       1,
       " more\n",
       "gaps.ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = run_child(c.command);
    EXPECT_EQ(run.status, c.status) << run;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run;
    EXPECT_LE(std::count(run.err.begin(), run.err.end(), '\n'), 22) << run;
    if (c.no_file != nullptr) {
      EXPECT_FALSE(fs::exists(dir / c.no_file));
      EXPECT_FALSE(fs::exists(dir / (std::string(c.no_file) + ".part")));
    }
  }
}

}  // namespace
