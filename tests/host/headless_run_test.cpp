// The headless host running the probe program as a child process.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>

#include "tests/host/child_process.h"
#include "tests/host/host_run_support.h"
#include "tests/host/probe_program.h"

namespace host::test {
namespace {

// What the probe prints about the machine when no set-up option is given.
// MachineSetUpOptionsReachTheMachine spells out its variants by hand, so a change to this line's
// form must be made there too. Lines end in \n\r, in that order.
const std::string default_machine = "mouse ffff 3 vga 8 flags 7000 msw 0 memory 9e6a card ed\n\r";
// The literal is split after \x9c because a hex escape takes in every hex digit that follows:
// joined up, the 'a' of "aw" would become part of the escape. default_machine has to stay above
// this constant, since objects in one source file are initialised in order of definition.
const std::string console_greeting =
    "probe\n\rWroc\x9c"
    "aw\n\r" +
    default_machine;

// The arguments come by value, so the two words put in front never reach the caller's own vector.
// The run gets run_child's default deadline, and a run that did not exit normally has status -1,
// which fails every status check below.
Finished run_probe(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {probe_path(), "--headless"});
  return run_child(arguments);
}

// Two runs, one twice as long as the other: subtracting their counters cancels what start-up
// costs, so the difference can be held to 3 interrupts while the single run's count needs a margin
// of 20. Counts this tight hold only if time follows the emulated retraces and not the speed of
// the test machine.
TEST(HeadlessRun, FramesSwitchOffAndTheReportCountsMachineTime) {
  const auto short_report = scratch("short.json");
  const auto long_report = scratch("long.json");
  const Finished a = run_probe({"--frames", "140", "--report", short_report.string()});
  const Finished b = run_probe({"--frames", "280", "--report", long_report.string()});
  ASSERT_EQ(a.status, 0) << a;
  ASSERT_EQ(b.status, 0) << b;
  const std::string ra = read_file(short_report.string());
  const std::string rb = read_file(long_report.string());
  EXPECT_EQ(report_ended(ra), "switched-off");
  EXPECT_EQ(report_number(ra, "exit_code"), 0u);
  EXPECT_EQ(report_number(ra, "frames"), 140u);
  EXPECT_EQ(report_number(rb, "frames"), 280u);
  // 140 retraces at 70.086 Hz are 1.9975 s: about 1,998 interrupts of the
  // probe's 1 kHz timer and 36.4 of the BIOS's 18.2 Hz clock.
  const uint64_t interrupts_a = *report_number(ra, "timer_interrupts");
  const uint64_t interrupts_b = *report_number(rb, "timer_interrupts");
  EXPECT_NEAR(static_cast<double>(interrupts_b - interrupts_a), 1998.0, 3.0);
  EXPECT_NEAR(static_cast<double>(interrupts_a), 1997.0, 20.0);
  const uint64_t ticks_a = *report_number(ra, "bios_ticks");
  const uint64_t ticks_b = *report_number(rb, "bios_ticks");
  EXPECT_NEAR(static_cast<double>(ticks_b - ticks_a), 36.4, 1.5);
  // The console gets the program's bytes unchanged on a file.
  EXPECT_EQ(a.out, console_greeting);
}

// The mouse moves at retrace 1 and then rests, so by retrace 3 the marker is settled. Pixel (0, 0)
// is apart from the background: its palette entry is the number of the retrace the probe last drew
// after, here 2.
TEST(HeadlessRun, ScreenshotShowsTheScreenThroughThePalette) {
  const auto script = scratch("still.mouse");
  write_text(script, "1 move 100 50\n");
  const auto png = scratch("frame3.png");
  const Finished run =
      run_probe({"--frames", "5", "--mouse", script.string(), "--screenshot", "3:" + png.string()});
  ASSERT_EQ(run.status, 0) << run;
  const PngImage image = read_png(png.string());
  ASSERT_EQ(image.error, "");
  // The size is asserted before any pixel is read, because pixel() works out its offset from the
  // width and throws when that falls outside the image.
  ASSERT_EQ(image.width, 320u);
  ASSERT_EQ(image.height, 200u);
  // Shown at retrace 3: what the probe drew after retrace 2.
  EXPECT_EQ(pixel(image, 0, 0), probe_colour(2));
  // The points (99, 50) and (104, 50) lie just left and right of the marker, whose corners (100,
  // 50) and (103, 53) are checked next. Together they fix its left edge at the mouse position and
  // its width at 4 pixels.
  for (const auto& [x, y] :
       {std::pair{5, 0}, {319, 0}, {0, 199}, {319, 199}, {99, 50}, {104, 50}, {160, 100}}) {
    EXPECT_EQ(pixel(image, x, y), probe_colour(probe::background_colour(x, y))) << x << "," << y;
  }
  for (const auto& [x, y] : {std::pair{100, 50}, {103, 53}}) {
    EXPECT_EQ(pixel(image, x, y), probe_colour(probe::marker_colour(0))) << x << "," << y;
  }
}

// One script walks through moves, presses and a release. Left goes down at retrace 5 and stays
// down, middle is held only from 8 to 9, and right at 12 ends the program: 40 + 1 (left) + 2
// (right) = 43, with 12 frames counted.
TEST(HeadlessRun, MouseScriptDrivesWhatTheProgramSeesAndItsExitCodeIsKept) {
  const auto script = scratch("tour.mouse");
  write_text(script,
             "# move, press, move while held, then the right button\n"
             "2 move 10 20\n"
             "5 press left\n"
             "6 move 200 150\n"
             "8 press middle\n"
             "9 release middle\n"
             "12 press right\n");
  // Frames 3, 6, 7, 9 and 10 come one retrace after an event and must show its effect. Frames 2
  // and 5 fall on the very retrace of an event and must still show the picture from before it.
  const int shot_frames[] = {2, 3, 5, 6, 7, 9, 10};
  const auto report = scratch("m.json");
  std::vector<std::string> arguments = {"--mouse", script.string(), "--report", report.string()};
  for (const int frame : shot_frames) {
    arguments.push_back("--screenshot");
    arguments.push_back(std::to_string(frame) + ":" +
                        scratch("m" + std::to_string(frame) + ".png").string());
  }
  const Finished run = run_probe(arguments);
  // The probe ends at the right button with 40 + the button word: left and
  // right held.
  EXPECT_EQ(run.status, 43) << run;
  const std::string r = read_file(report.string());
  EXPECT_EQ(report_ended(r), "exit");
  EXPECT_EQ(report_number(r, "exit_code"), 43u);
  EXPECT_EQ(report_number(r, "frames"), 12u);
  EXPECT_EQ(run.out, console_greeting + "bye\n\r");

  // Events apply at the start of their retrace, before the program reads the
  // mouse at its end; a screenshot at retrace n shows what the program drew
  // after its read at retrace n - 1.
  const auto shot = [&](int frame) {
    // The name has to be built just as in the loop that asked for the screenshots, or the shot is
    // looked for in the wrong place.
    return read_png(scratch("m" + std::to_string(frame) + ".png").string());
  };
  const auto marker = [](unsigned buttons) { return probe_colour(probe::marker_colour(buttons)); };
  const Rgb background_10_20 = probe_colour(probe::background_colour(10, 20));
  EXPECT_EQ(pixel(shot(2), 10, 20), background_10_20);
  EXPECT_EQ(pixel(shot(3), 10, 20), marker(0));
  EXPECT_EQ(pixel(shot(5), 13, 23), marker(0));
  EXPECT_EQ(pixel(shot(6), 10, 20), marker(1));
  const PngImage at7 = shot(7);
  EXPECT_EQ(pixel(at7, 200, 150), marker(1));
  // After the move at retrace 6 the old position must be background again, so the marker was moved
  // and not merely drawn a second time.
  EXPECT_EQ(pixel(at7, 10, 20), background_10_20);
  EXPECT_EQ(pixel(shot(9), 201, 151), marker(1 | 4));
  EXPECT_EQ(pixel(shot(10), 203, 153), marker(1));
}

// Runs the same options twice and compares every output. Only the output file names differ between
// the runs, so the reports can be equal only while they hold neither those names nor any
// wall-clock time.
TEST(HeadlessRun, SameOptionsGiveTheSameRunBitForBit) {
  const auto script = scratch("same.mouse");
  write_text(script, "3 move 50 60\n20 press left\n40 move 300 190\n");
  struct Outputs {
    std::string png, wav, trace, report, out;
  };
  const auto run_once = [&](const std::string& tag) {
    const auto png = scratch(tag + ".png"), wav = scratch(tag + ".wav"),
               trace = scratch(tag + ".trace"), report = scratch(tag + ".json");
    const Finished run = run_probe({"--frames", "70", "--mouse", script.string(), "--screenshot",
                                    "60:" + png.string(), "--record-audio", wav.string(),
                                    "--trace-ports", trace.string(), "--report", report.string()});
    EXPECT_EQ(run.status, 0) << run;
    return Outputs{read_file(png.string()), read_file(wav.string()), read_file(trace.string()),
                   read_file(report.string()), run.out};
  };
  const Outputs first = run_once("first");
  const Outputs second = run_once("second");
  // Two empty strings would also compare equal, so the picture is checked to hold something. The
  // recording and the trace get the same guard from the size and line count checks further down.
  EXPECT_FALSE(first.png.empty());
  // The large outputs are compared inside EXPECT_TRUE so that a mismatch does not print their
  // whole contents; the report and console text are short enough to be shown.
  EXPECT_TRUE(first.png == second.png);
  EXPECT_TRUE(first.wav == second.wav);
  EXPECT_TRUE(first.trace == second.trace);
  EXPECT_EQ(first.report, second.report);
  EXPECT_EQ(first.out, second.out);

  // The recording: 30,870 Hz stereo from the moment the probe set 20 voices,
  // for most of the 70 frames (about 1 s).
  ASSERT_GE(first.wav.size(), 44u);
  // Reads a little-endian 32-bit header field. The bytes go through uint8_t because a signed char
  // of 0x80 or more would spread its sign over the higher bits, and the top byte is widened to
  // unsigned before its shift so that it cannot overflow an int.
  const auto le32 = [&](size_t at) {
    return static_cast<uint32_t>(
        static_cast<uint8_t>(first.wav[at]) | static_cast<uint8_t>(first.wav[at + 1]) << 8 |
        static_cast<uint8_t>(first.wav[at + 2]) << 16 |
        static_cast<uint32_t>(static_cast<uint8_t>(first.wav[at + 3])) << 24);
  };
  EXPECT_EQ(le32(24), 30870u);
  EXPECT_EQ(le32(40), first.wav.size() - 44);
  // Four bytes make a frame: two channels of 16 bits. 70 retraces last 70 / 70.086 = 0.9988 s,
  // about 30,832 frames, and the margin of 0.03 s is roughly two retraces.
  const double seconds = static_cast<double>(first.wav.size() - 44) / 4 / 30870;
  EXPECT_NEAR(seconds, 70 / 70.086, 0.03);
  // It holds the probe's square wave, both halves of it.
  int16_t lowest = 0, highest = 0;
  // Left and right samples are scanned alike, as one row of 16-bit values. The test on at + 1
  // keeps the second byte of a sample inside the string.
  for (size_t at = 44; at + 1 < first.wav.size(); at += 2) {
    const auto sample = static_cast<int16_t>(static_cast<uint8_t>(first.wav[at]) |
                                             static_cast<uint8_t>(first.wav[at + 1]) << 8);
    lowest = std::min(lowest, sample);
    highest = std::max(highest, sample);
  }
  EXPECT_LT(lowest, -1000);
  EXPECT_GT(highest, 1000);

  // The trace: the probe's timer set-up, its end-of-interrupt writes and its
  // card accesses, one access a line.
  std::istringstream lines(first.trace);
  // A decimal number, the direction, the port in hex, then a value of two digits for a byte or
  // four for a word. regex_match must cover the whole line, so anything extra on it fails.
  const std::regex form("[0-9]+ (in|out) [0-9a-f]+ ([0-9a-f]{2}|[0-9a-f]{4})");
  size_t count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    ASSERT_TRUE(std::regex_match(line, form)) << line;
  }
  EXPECT_GT(count, 1000u);
  EXPECT_NE(first.trace.find(" out 43 36\n"), std::string::npos);
  // The timer's divisor is written low byte first: a9 then 04 make 0x04a9 = 1193, and the PC
  // timer's 1,193,182 Hz divided by 1193 gives the probe's 1 kHz.
  EXPECT_NE(first.trace.find(" out 40 a9\n"), std::string::npos);
  EXPECT_NE(first.trace.find(" out 40 04\n"), std::string::npos);
  EXPECT_NE(first.trace.find(" out 323 0e\n"), std::string::npos);
  EXPECT_NE(first.trace.find(" out 325 d3\n"), std::string::npos);
  EXPECT_NE(first.trace.find(" out 324 "), std::string::npos);  // 16-bit
  // The newline in front pins the first column to exactly 500; without it a line starting with
  // 1500 would match too.
  EXPECT_NE(first.trace.find("\n500 out 20 20\n"), std::string::npos);
  // Accesses to the VGA's status port and palette data port must stay out of the trace. The space
  // on both sides limits the search to the port column, as a value is followed by a newline.
  EXPECT_EQ(first.trace.find(" 3da "), std::string::npos);
  EXPECT_EQ(first.trace.find(" 3c9 "), std::string::npos);
}

// Every case but the first changes one field of the probe's machine line and leaves the others as
// they were, so an option that disturbs something else fails as well. Free memory is taken in hex
// or decimal and printed in hex: 24576 comes out as 6000.
TEST(HeadlessRun, MachineSetUpOptionsReachTheMachine) {
  struct Case {
    std::vector<std::string> arguments;
    std::string machine;
  };
  const Case cases[] = {
      {{}, default_machine},
      {{"--no-mouse"}, "mouse 0 0 vga 8 flags 7000 msw 0 memory 9e6a card ed\n\r"},
      {{"--no-vga"}, "mouse ffff 3 vga 0 flags 7000 msw 0 memory 9e6a card ed\n\r"},
      {{"--no-card"}, "mouse ffff 3 vga 8 flags 7000 msw 0 memory 9e6a card ff\n\r"},
      {{"--cpu", "8086"}, "mouse ffff 3 vga 8 flags f000 msw 0 memory 9e6a card ed\n\r"},
      {{"--cpu", "286"}, "mouse ffff 3 vga 8 flags 0 msw 0 memory 9e6a card ed\n\r"},
      {{"--cpu", "386", "--v86"}, "mouse ffff 3 vga 8 flags 7000 msw 1 memory 9e6a card ed\n\r"},
      {{"--free-memory", "0x5FFF"}, "mouse ffff 3 vga 8 flags 7000 msw 0 memory 5fff card ed\n\r"},
      {{"--free-memory", "24576"}, "mouse ffff 3 vga 8 flags 7000 msw 0 memory 6000 card ed\n\r"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    // One frame is enough, since the probe prints this line at its start; the run is then switched
    // off with status 0.
    arguments.insert(arguments.end(), {"--frames", "1"});
    const Finished run = run_probe(arguments);
    EXPECT_EQ(run.status, 0) << run;
    EXPECT_EQ(run.out,
              "probe\n\rWroc\x9c"
              "aw\n\r" +
                  c.machine)
        << c.machine;
  }
}

TEST(HeadlessRun, BadOptionsAndScriptsStopBeforeAnythingRuns) {
  const auto script = scratch("bad.mouse");
  write_text(script, "1 move 5 5\n2 wiggle\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{"--frames", "x"}, "diskmag: --frames: 'x' is not a positive number\n"},
      {{"--bogus"}, "diskmag: unknown option '--bogus'; 'diskmag --help' lists the options\n"},
      {{"--mouse", script.string()},
       "diskmag: --mouse: " + script.string() +
           ": line 2: 'wiggle' is not move, press or release\n"},
      {{"--mouse", scratch("missing.mouse").string()},
       "diskmag: --mouse: cannot read " + scratch("missing.mouse").string() +
           ": No such file or directory\n"},
      {{"--mouse", script.parent_path().string()},
       "diskmag: --mouse: cannot read " + script.parent_path().string() + ": it is a folder\n"},
  };
  for (const Case& c : cases) {
    const Finished run = run_probe(c.arguments);
    EXPECT_EQ(run.status, 2) << c.error;
    // Standard error is compared whole: one message and nothing after it.
    EXPECT_EQ(run.err, c.error);
    EXPECT_EQ(run.out, "");  // the program never printed
  }
  for (const char* option : {"--help", "-h"}) {
    const Finished help = run_probe({option});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--record-audio"), std::string::npos);
  }
  const Finished version = run_probe({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("diskmag [0-9]+\\.[0-9]+(\\.[0-9]+)*\n")))
      << version.out;
}

// A screenshot of a retrace after the program ended by itself is no silent
// loss: the end of the run names it; the last retrace's is saved.
TEST(HeadlessRun, ScreenshotsAfterTheEndAreReported) {
  const auto script = scratch("early.mouse");
  write_text(script, "3 press right\n");
  const auto last = scratch("early-3.png"), after = scratch("early-4.png");
  std::filesystem::remove(last);
  const Finished run = run_probe({"--mouse", script.string(), "--screenshot", "4:" + after.string(),
                                  "--screenshot", "3:" + last.string()});
  EXPECT_EQ(run.status, 42) << run;
  EXPECT_TRUE(file_exists(last));
  EXPECT_FALSE(file_exists(after));
  EXPECT_EQ(run.err, "diskmag: --screenshot: retrace 4 never came, the run ended after 3; " +
                         after.string() + " not saved\n");
}

// No --frames is given, so only the signal ends these runs. Status 0 shows that the host caught it
// and shut down in order; a process killed by the signal would have no exit status.
TEST(HeadlessRun, SignalSwitchesTheMachineOff) {
  const auto report = scratch("signal.json"), second_frame = scratch("signal-2.png");
  for (const int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    // The picture from the first pass would satisfy the wait of the second at once, and the signal
    // could then arrive before the new child had reached frame 2.
    std::filesystem::remove(second_frame);
    Child child({probe_path(), "--headless", "--report", report.string(), "--screenshot",
                 "2:" + second_frame.string()});
    ASSERT_TRUE(wait_until(child, "frame 2", [&] { return file_exists(second_frame); }));
    child.send(signal_number);
    const Finished run = child.wait();
    EXPECT_EQ(run.status, 0) << run;
    const std::string r = read_file(report.string());
    EXPECT_EQ(report_ended(r), "switched-off");
    // The picture of retrace 2 existed before the signal was sent, so at least 2 frames must be
    // counted. A missing key reads as 0 and fails.
    EXPECT_GT(report_number(r, "frames").value_or(0), 1u) << r;
  }
}

}  // namespace
}  // namespace host::test
