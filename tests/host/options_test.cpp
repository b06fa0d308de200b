/*
 * Checks parse_options from the command line to the filled Options or the error text, and
 * help_text against the options and key bindings it must describe. The local parse() turns one
 * string into the argument list, so that each case reads as a user would type it. Errors come back
 * as a string in the result, which is empty on success.
 */
#include "platform/host/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "platform/host/keys.h"

namespace host {
namespace {

// Splits at white space only, with no quoting, so a case can't hold an argument with a space in
// it; an empty value needs the equals form, as in "--mouse=". The views point into words, which is
// gone once this returns, so the result must own the text it keeps.
ParsedOptions parse(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string w; in >> w;) words.push_back(w);
  std::vector<std::string_view> views(words.begin(), words.end());
  return parse_options(views);
}

TEST(Options, DefaultsWithoutArguments) {
  const ParsedOptions p = parse("");
  ASSERT_EQ(p.error, "");
  EXPECT_FALSE(p.options.headless);
  // Neither the frame count nor the free memory can be given as 0, so a false value here can only
  // mean that the option was absent.
  EXPECT_FALSE(p.options.frames);
  EXPECT_EQ(p.options.cpu, machine::CpuModel::i80386);
  EXPECT_FALSE(p.options.free_memory_paragraphs);
  EXPECT_TRUE(p.options.screenshots.empty());
}

// Values are given both as the next word and after an equals sign. The combination also has to
// satisfy the checks between options: --record-audio needs the --headless, and both screenshots
// fall within the 140 frames.
TEST(Options, EveryOptionWithItsValue) {
  const ParsedOptions p = parse(
      "--headless --frames 140 --mouse m.txt --screenshot 5:a.png "
      "--screenshot=70:b.png --report r.json --record-audio a.wav "
      "--trace-ports t.txt --no-mouse --no-vga --no-card --cpu 286 --v86 "
      "--free-memory 0x6000 --scale 2 --fullscreen --page 104 "
      "--page-text=p.txt");
  ASSERT_EQ(p.error, "");
  const Options& o = p.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 140u);
  EXPECT_EQ(o.mouse_script, "m.txt");
  // A repeated --screenshot adds to the list in command-line order; it doesn't replace the one
  // before.
  ASSERT_EQ(o.screenshots.size(), 2u);
  EXPECT_EQ(o.screenshots[0].frame, 5u);
  EXPECT_EQ(o.screenshots[0].path, "a.png");
  EXPECT_EQ(o.screenshots[1].frame, 70u);
  EXPECT_EQ(o.screenshots[1].path, "b.png");
  EXPECT_EQ(o.report, "r.json");
  EXPECT_EQ(o.record_audio, "a.wav");
  EXPECT_EQ(o.trace_ports, "t.txt");
  EXPECT_TRUE(o.no_mouse && o.no_vga && o.no_card && o.v86 && o.fullscreen);
  EXPECT_EQ(o.cpu, machine::CpuModel::i80286);
  EXPECT_EQ(o.free_memory_paragraphs, 0x6000);
  EXPECT_EQ(o.scale, 2);
  EXPECT_EQ(o.page, 104);
  EXPECT_EQ(o.page_text, "p.txt");
  EXPECT_FALSE(o.help);
}

// Free memory takes decimal or hexadecimal, with the prefix and digits in either case: 24576 is
// 0x6000. The values 16 and 0x9E6A are the two ends of the accepted range, so both bounds are
// inclusive.
TEST(Options, NumberForms) {
  EXPECT_EQ(parse("--free-memory 24576").options.free_memory_paragraphs, 0x6000);
  EXPECT_EQ(parse("--free-memory 0X9e6a").options.free_memory_paragraphs, 0x9E6A);
  EXPECT_EQ(parse("--free-memory 16").options.free_memory_paragraphs, 0x10);
  EXPECT_EQ(parse("--cpu 8086").options.cpu, machine::CpuModel::i8086);
  EXPECT_EQ(parse("--frames=1").options.frames, 1u);
  EXPECT_TRUE(parse("--help").options.help);
  EXPECT_TRUE(parse("-h").options.help);
}

// Only the first colon separates: "3:dir:x.png" is retrace 3 and the path "dir:x.png".
TEST(Options, ScreenshotPathMayHoldColons) {
  const ParsedOptions p = parse("--screenshot 3:dir:x.png");
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.screenshots.at(0).path, "dir:x.png");
}

// The cases pair limits with the values just past them: 0x9E6B and 15 for the memory, 0 and 17 for
// the scale, 105 for the page. A number must use up its whole word, so "12x" fails, and one too
// large for its type is refused rather than wrapped. Hexadecimal is not accepted for --frames.
TEST(Options, BadOptionsAndValuesNameThemselves) {
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"--bogus", "unknown option '--bogus'; 'diskmag --help' lists the options"},
      {"frames", "unknown option 'frames'; 'diskmag --help' lists the options"},
      {"-x", "unknown option '-x'; 'diskmag --help' lists the options"},
      {"-h=1", "unknown option '-h=1'; 'diskmag --help' lists the options"},
      {"--frames", "--frames needs a value (N)"},
      {"--frames 0", "--frames: '0' is not a positive number"},
      {"--frames -3", "--frames: '-3' is not a positive number"},
      {"--frames 12x", "--frames: '12x' is not a positive number"},
      {"--frames 0x10", "--frames: '0x10' is not a positive number"},
      {"--frames 99999999999999999999999",
       "--frames: '99999999999999999999999' is not a positive number"},
      {"--headless=1", "--headless takes no value"},
      {"--version=2", "--version takes no value"},
      {"--mouse=", "--mouse: the file name is empty"},
      {"--report", "--report needs a value (FILE.json)"},
      {"--screenshot a.png", "--screenshot: 'a.png' is not FRAME:FILE.png"},
      {"--screenshot x:a.png", "--screenshot: 'x:a.png' does not start with a retrace number"},
      {"--screenshot 0:a.png", "--screenshot: '0:a.png' names retrace 0; retraces count from 1"},
      {"--screenshot 4:", "--screenshot: '4:' has no file name"},
      {"--frames 10 --screenshot 11:a.png", "--screenshot: retrace 11 comes after --frames 10"},
      {"--cpu 486", "--cpu: '486' is not 8086, 286 or 386"},
      {"--free-memory 0x9E6B",
       "--free-memory: '0x9E6B' is not a number of paragraphs (0x10 to 0x9E6A)"},
      {"--free-memory 15", "--free-memory: '15' is not a number of paragraphs (0x10 to 0x9E6A)"},
      {"--free-memory 0x", "--free-memory: '0x' is not a number of paragraphs (0x10 to 0x9E6A)"},
      {"--free-memory -1", "--free-memory: '-1' is not a number of paragraphs (0x10 to 0x9E6A)"},
      {"--scale 0", "--scale: '0' is not a scale from 1 to 16"},
      {"--scale 17", "--scale: '17' is not a scale from 1 to 16"},
      {"--headless --scale", "--scale needs a value (N)"},
      {"--record-audio a.wav", "--record-audio needs --headless"},
      {"--page 105", "--page: '105' is not a page number from 0 to 104"},
      {"--page -1", "--page: '-1' is not a page number from 0 to 104"},
      {"--page 3a", "--page: '3a' is not a page number from 0 to 104"},
      {"--page-text=", "--page-text: the file name is empty"},
  };
  for (const Case& c : cases) {
    const ParsedOptions p = parse(c.line);
    EXPECT_EQ(p.error, c.error) << c.line;
    // The message has to stay on one line, whatever the option or value quoted in it.
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << c.line;
  }
}

TEST(Options, HelpListsEveryOptionOnItsOwnLine) {
  const std::string help = help_text();
  for (const char* name :
       {"--headless", "--frames", "--mouse", "--screenshot", "--report", "--record-audio",
        "--trace-ports", "--no-mouse", "--no-vga", "--no-card", "--cpu", "--v86", "--free-memory",
        "--scale", "--fullscreen", "--page", "--page-text", "-h, --help", "--version"}) {
    // The newline and indent before the name, and the space after it, make this match a row of the
    // list and not a mention in running text. The space also keeps "--page" from being satisfied
    // by the "--page-text" row.
    const size_t at = help.find(std::string("\n  ") + name + " ");
    EXPECT_NE(at, std::string::npos) << name;
  }
  // The window's keys, each named.
  for (const KeyBinding& key : key_bindings)
    EXPECT_NE(help.find(std::string(key.window_key)), std::string::npos) << key.window_key;
  // Where the music comes from, and what the exit statuses mean.
  EXPECT_NE(help.find("tormiel.mo4 of the current folder"), std::string::npos);
  EXPECT_NE(help.find("\n  Ctrl+C "), std::string::npos);
  for (const char* status : {"1 no display", "2 a bad option", "3 an output"})
    EXPECT_NE(help.find(status), std::string::npos) << status;
  // The scale's range and default, the held buttons, where faults go.
  for (const char* fact :
       {"1 to 16, default 3", "held, page after page", "a quarter second", "Reporting a fault"})
    EXPECT_NE(help.find(fact), std::string::npos) << fact;
}

}  // namespace
}  // namespace host
