// DOSBox driven as a reader would drive it, on a private X server: a folder
// mounted as C:, a batch file that runs the programs with their console
// redirected to files and records the last one's error level, the capture
// keys (Ctrl+F5 a screenshot, Ctrl+F6 a wave capture) and the mouse as real
// pointer events (XTEST through xdotool; DOSBox ignores events sent to its
// window). Every wait polls against a deadline and stops when DOSBox ends.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/dos/audio_compare.h"
#include "tests/host/child_process.h"
#include "tests/host/png_reader.h"

namespace dos_test {

// DOSBox runs in wall-clock time and slows down on a busy machine.
inline constexpr int dosbox_wait_ms = 120'000;

// The cursor's box on the screen (the hosted pointer rests at 10,150).
inline constexpr uint32_t cursor_size = 10;
inline constexpr uint32_t hosted_cursor_x = 10, hosted_cursor_y = 150;

// "" when the pixels that differ, apart from the hosted cursor's box, fit
// one box of the cursor's size (DOSBox's pointer, wherever it is);
// otherwise how they differ.
std::string differences_apart_from_the_cursors(const host::PngImage& a, const host::PngImage& b);

struct DosBoxMachine {
  std::string machine = "svga_s3";  // or "cga": no VGA
  // What DOSBox gives a real-mode program by default: a slow 386, on which
  // the timer's handler nests.
  std::string cycles = "fixed 3000";
};

class DosBoxSession {
 public:
  explicit DosBoxSession(const std::string& display);
  ~DosBoxSession();
  DosBoxSession(const DosBoxSession&) = delete;
  DosBoxSession& operator=(const DosBoxSession&) = delete;

  // The folder that is C:.
  const std::filesystem::path& drive() const { return drive_; }
  // Runs `commands` (each "PROGRAM.EXE > FILE.TXT") one after another, then
  // writes the last one's error level to LEVEL.TXT and leaves DOSBox.
  void start(const DosBoxMachine& machine, const std::vector<std::string>& commands);

  // Until its window shows that it runs `program` ("DISKMAG").
  ::testing::AssertionResult wait_for_window(const std::string& program);
  // Ctrl+F5, and the screenshot DOSBox saves.
  ::testing::AssertionResult screenshot(host::PngImage& image);
  // Screenshots one after another until `wanted` holds for one; `image` is
  // the last one taken.
  ::testing::AssertionResult screenshot_until(
      const std::string& what, const std::function<bool(const host::PngImage&)>& wanted,
      host::PngImage& image);
  // Ctrl+F6, `seconds` of DOSBox's own (machine) time, Ctrl+F6 again, and
  // the capture read once DOSBox has closed it.
  ::testing::AssertionResult capture_audio(double seconds, Audio& audio);
  // The right button pressed and held until DOSBox has ended.
  ::testing::AssertionResult right_click_until_it_ends();
  // Waits for DOSBox to end (it leaves when the programs have run).
  host::test::Finished finish();

  std::string drive_file(const std::string& name) const;
  // The error level LEVEL.TXT ends with; nothing when it holds none.
  std::optional<int> error_level() const;

 private:
  ::testing::AssertionResult xdotool(const std::vector<std::string>& arguments,
                                     std::string* out = nullptr);
  std::vector<std::filesystem::path> captures(const std::string& extension) const;

  std::string display_;
  std::filesystem::path folder_, drive_, captures_;
  std::unique_ptr<host::test::Child> dosbox_;
  int window_x_ = 0, window_y_ = 0, window_width_ = 0, window_height_ = 0;
};

}  // namespace dos_test
