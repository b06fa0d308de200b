/*
 * Runs one DOSBox process in a temporary folder of its own and hands back what it leaves there:
 * files on the mounted drive, screenshots and wave captures. start() writes the batch file and the
 * configuration and launches the process; the waits and finish() use that process, so it has to
 * come first. Keys and mouse go through xdotool to the X display, and results are read from disk,
 * by polling the captures folder until a file is complete. wait_for_window() puts the pointer over
 * the window, which gives it the keyboard, so it comes before the capture keys.
 */
#include "tests/dos/dosbox_session.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

namespace dos_test {
namespace {

namespace fs = std::filesystem;
using host::test::Child;
using host::test::wait_until;

// Given to DOSBox's mixer and its GUS alike, and used by capture_audio() to turn seconds into
// bytes: the three have to agree.
constexpr uint32_t capture_rate_hz = 44100;
constexpr size_t wav_header_bytes = 44;

// DOSBox 0.74 as a reader sets it up for the magazine: the card at 220h (its
// default is 240h), the Sound Blaster moved off those ports to 240h, a 386.
std::string configuration(const DosBoxMachine& machine, const fs::path& drive,
                          const fs::path& captures) {
  std::ostringstream c;
  c << "[sdl]\nautolock=false\nfullscreen=false\noutput=surface\n"
    << "[dosbox]\nmachine=" << machine.machine << "\ncaptures=" << captures.string() << "\n"
    << "[cpu]\ncore=normal\ncputype=386\ncycles=" << machine.cycles << "\n"
    << "[mixer]\nrate=" << capture_rate_hz << "\n"
    << "[sblaster]\nsbbase=240\n"
    << "[gus]\ngus=true\ngusbase=220\ngusrate=" << capture_rate_hz << "\n"
    << "[speaker]\npcspeaker=false\ntandy=off\n"
    << "[autoexec]\nmount c " << drive.string() << "\nc:\ncall RUN.BAT\nexit\n";
  return c.str();
}

// The batch file: the commands, then the error level as a number: every
// "if errorlevel N" that holds adds a line N, so the last line is it. (The
// shell opens a redirection's file even when the IF fails: appended, lines
// that fail write nothing.)
std::string batch_file(const std::vector<std::string>& commands) {
  std::string text = "@echo off\r\n";
  for (const std::string& command : commands) text += command + "\r\n";
  // Holds for level 0 alone, which the loop below cannot record. Level 3 fails here, then passes
  // for 1, 2 and 3, so the file ends with 3.
  text += "if not errorlevel 1 echo 0 >> LEVEL.TXT\r\n";
  for (int level = 1; level <= 255; ++level) {
    text += "if errorlevel " + std::to_string(level) + " echo " + std::to_string(level) +
            " >> LEVEL.TXT\r\n";
  }
  return text;
}

// Little-endian: the bytes 10 02 00 00 give 0x210. The caller makes sure that four bytes exist
// from `at` on.
uint32_t le32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return v;
}

}  // namespace

DosBoxSession::DosBoxSession(const std::string& display) : display_(display) {
  static int sessions = 0;
  // The process id keeps test programs running side by side apart, the counter the sessions within
  // one program.
  folder_ = fs::temp_directory_path() /
            ("diskmag-dosbox-" + std::to_string(::getpid()) + "-" + std::to_string(++sessions));
  drive_ = folder_ / "c";
  captures_ = folder_ / "captures";
  fs::create_directories(drive_);
  fs::create_directories(captures_);
}

DosBoxSession::~DosBoxSession() {
  // Before the folder goes, since DOSBox has its drive, home and captures in it.
  dosbox_.reset();  // killed if it still runs
  // A folder that cannot be removed is left behind instead of throwing out of a destructor.
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void DosBoxSession::start(const DosBoxMachine& machine, const std::vector<std::string>& commands) {
  // Both streams are temporaries, closed at the end of their statements, so the files are complete
  // before DOSBox is launched.
  std::ofstream(drive_ / "RUN.BAT", std::ios::binary) << batch_file(commands);
  std::ofstream(folder_ / "dosbox.conf") << configuration(machine, drive_, captures_);
  // Its own home: DOSBox writes a configuration of its own there.
  dosbox_ = std::make_unique<Child>(
      std::vector<std::string>{DOSBOX_PATH, "-conf", (folder_ / "dosbox.conf").string(),
                               "-noconsole"},
      std::vector<std::string>{"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy",
                               "HOME=" + folder_.string()});
}

::testing::AssertionResult DosBoxSession::xdotool(const std::vector<std::string>& arguments,
                                                  std::string* out) {
  std::vector<std::string> command{XDOTOOL_PATH};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const host::test::Finished run =
      host::test::run_child(command, host::test::wait_ms, {"DISPLAY=" + display_});
  // Filled in on failure too; the status alone says whether the output counts.
  if (out != nullptr) *out = run.out;
  if (run.status == 0) return ::testing::AssertionSuccess();
  std::string line;
  for (const std::string& a : arguments) line += " " + a;
  return ::testing::AssertionFailure() << "xdotool" << line << ": " << run;
}

::testing::AssertionResult DosBoxSession::wait_for_window(const std::string& program) {
  std::string geometry;
  // DOSBox names the program it runs in its title.
  auto found = wait_until(
      *dosbox_, "DOSBox's window running " + program,
      [&] {
        // Each poll overwrites `geometry`, so after success it holds the output of the search that
        // found the window, as KEY=value lines.
        return xdotool(
            {"search", "--name", "^DOSBox.*Program: +" + program, "getwindowgeometry", "--shell"},
            &geometry);
      },
      dosbox_wait_ms, 100);
  if (!found) return found;
  std::istringstream lines(geometry);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const int value = std::atoi(line.c_str() + equals + 1);
    // With X=0 and WIDTH=640 the pointer below goes to x = 0 + 640 * 15 / 16 = 600.
    if (key == "X") window_x_ = value;
    if (key == "Y") window_y_ = value;
    if (key == "WIDTH") window_width_ = value;
    if (key == "HEIGHT") window_height_ = value;
  }
  // The pointer over the window, which then has the keyboard (no window
  // manager: the focus follows the pointer), near its bottom right corner.
  return xdotool({"mousemove", std::to_string(window_x_ + window_width_ * 15 / 16),
                  std::to_string(window_y_ + window_height_ * 15 / 16)});
}

std::vector<fs::path> DosBoxSession::captures(const std::string& extension) const {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(captures_)) {
    if (entry.path().extension() == extension) found.push_back(entry.path());
  }
  // A directory is listed in no particular order; sorted, back() is the last capture by name,
  // which the callers take as the newest.
  std::sort(found.begin(), found.end());
  return found;
}

::testing::AssertionResult DosBoxSession::screenshot(host::PngImage& image) {
  // A key DOSBox missed (it was busy) is pressed again after a while; a
  // second screenshot does no harm.
  const size_t before = captures(".png").size();
  // The files were counted before this press, so an earlier screenshot is not taken for the new
  // one.
  auto pressed = xdotool({"keydown", "ctrl", "key", "F5", "keyup", "ctrl"});
  if (!pressed) return pressed;
  auto pressed_at = std::chrono::steady_clock::now();
  return wait_until(
      *dosbox_, "DOSBox's screenshot",
      [&] {
        const std::vector<fs::path> shots = captures(".png");
        if (shots.size() <= before) {
          // The clock restarts with each new press, so the keys are sent about every five seconds
          // and not at every poll.
          if (std::chrono::steady_clock::now() - pressed_at > std::chrono::seconds(5)) {
            xdotool({"keydown", "ctrl", "key", "F5", "keyup", "ctrl"});
            pressed_at = std::chrono::steady_clock::now();
          }
          return false;
        }
        // A file still being written gives an error, and the next poll reads it again.
        image = host::read_png(shots.back().string());  // whole once it reads
        return image.error.empty();
      },
      dosbox_wait_ms, 50);
}

::testing::AssertionResult DosBoxSession::screenshot_until(
    const std::string& what, const std::function<bool(const host::PngImage&)>& wanted,
    host::PngImage& image) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(dosbox_wait_ms);
  while (true) {
    auto taken = screenshot(image);
    if (!taken) return taken;
    if (wanted(image)) return ::testing::AssertionSuccess();
    // Checked only after a shot has been judged, so at least one is taken, and a match that
    // arrives late still counts.
    if (std::chrono::steady_clock::now() > deadline) {
      return ::testing::AssertionFailure()
             << what << ": not after " << dosbox_wait_ms / 1000 << " s of screenshots";
    }
  }
}

::testing::AssertionResult DosBoxSession::capture_audio(double seconds, Audio& audio) {
  auto pressed = xdotool({"keydown", "ctrl", "key", "F6", "keyup", "ctrl"});
  if (!pressed) return pressed;
  fs::path wave;
  // Four bytes a frame: two channels of 16 bits. For 20 s that is 44 + 20 * 44100 * 4 = 3528044
  // bytes.
  const auto wanted_bytes =
      static_cast<uintmax_t>(wav_header_bytes + seconds * capture_rate_hz * 4);
  // The file grows in DOSBox's time, which may lag behind the wall clock, so the limit grows by 4
  // s for each second wanted: 200 s in all for a 20 s capture.
  auto recorded = wait_until(
      *dosbox_, "a wave capture of " + std::to_string(seconds) + " s",
      [&] {
        const std::vector<fs::path> waves = captures(".wav");
        if (waves.empty()) return false;
        wave = waves.back();
        std::error_code error;
        const uintmax_t size = fs::file_size(wave, error);
        // The error is tested first: a failed file_size() returns the largest uintmax_t, which
        // would pass as long enough.
        return !error && size >= wanted_bytes;
      },
      dosbox_wait_ms + static_cast<int>(seconds * 4000), 50);
  if (!recorded) return recorded;
  pressed = xdotool({"keydown", "ctrl", "key", "F6", "keyup", "ctrl"});
  if (!pressed) return pressed;
  // Closed: the header's data size says what the file holds.
  auto closed = wait_until(
      *dosbox_, "the wave capture closed",
      [&] {
        const std::string bytes = host::test::read_file(wave.string());
        // The length test guards le32(), which reads bytes 40 to 43. A data size of 0 counts as a
        // capture still open.
        return bytes.size() >= wav_header_bytes && le32(bytes, 40) != 0 &&
               le32(bytes, 40) + wav_header_bytes <= bytes.size();
      },
      dosbox_wait_ms, 50);
  if (!closed) return closed;
  const std::string error = read_wav(wave.string(), audio);
  if (!error.empty()) return ::testing::AssertionFailure() << error;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult DosBoxSession::right_click_until_it_ends() {
  auto pressed = xdotool({"mousedown", "3"});
  if (!pressed) return pressed;
  // The condition never holds, so the wait finishes only when DOSBox ends or the time runs out;
  // ended() below tells the two apart.
  const auto ended = wait_until(
      *dosbox_, "DOSBox ending", [] { return false; }, dosbox_wait_ms, 50);
  // Released on a timeout as well, so the button does not stay down on the display.
  xdotool({"mouseup", "3"});
  // "The child ended first" is what is waited for here.
  if (dosbox_->ended()) return ::testing::AssertionSuccess();
  return ended;
}

host::test::Finished DosBoxSession::finish() { return dosbox_->wait(dosbox_wait_ms); }

std::string DosBoxSession::drive_file(const std::string& name) const {
  return host::test::read_file((drive_ / name).string());
}

std::optional<int> DosBoxSession::error_level() const {
  std::istringstream lines(drive_file("LEVEL.TXT"));
  std::optional<int> level;
  for (std::string line; std::getline(lines, line);) {
    // stoi() stops at the first character that is no digit, so a blank after the number does no
    // harm. Later lines replace earlier ones, and without a numeric line the result stays empty.
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) level = std::stoi(line);
  }
  return level;
}

std::string differences_apart_from_the_cursors(const host::PngImage& a, const host::PngImage& b) {
  if (!a.error.empty() || !b.error.empty()) return a.error + b.error;
  if (a.width != b.width || a.height != b.height) return "the screens differ in size";
  // Starts as an inside-out box, so the first differing pixel sets all four edges.
  uint32_t left = a.width, right = 0, top = a.height, bottom = 0, count = 0;
  for (uint32_t y = 0; y < a.height; ++y) {
    for (uint32_t x = 0; x < a.width; ++x) {
      const bool in_hosted_cursor = x >= hosted_cursor_x && x < hosted_cursor_x + cursor_size &&
                                    y >= hosted_cursor_y && y < hosted_cursor_y + cursor_size;
      const size_t at = (size_t{y} * a.width + x) * 3;
      // Three bytes a pixel; one differing colour component is enough to count it.
      if (in_hosted_cursor || std::equal(&a.rgb[at], &a.rgb[at] + 3, &b.rgb[at])) continue;
      ++count;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // The edges are inclusive: 100 to 109 spans ten pixels and passes, 100 to 110 does not. The
  // count is tested first because with no differences right - left would wrap around to a huge
  // number.
  if (count == 0 || (right - left < cursor_size && bottom - top < cursor_size)) return "";
  return std::to_string(count) + " pixels differ, from " + std::to_string(left) + "," +
         std::to_string(top) + " to " + std::to_string(right) + "," + std::to_string(bottom);
}

}  // namespace dos_test
