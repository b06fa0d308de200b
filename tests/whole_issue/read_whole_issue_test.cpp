// The whole issue read with the mouse, end to end: every page is shown
// exactly as the renderer draws it, and the right button on the contents
// ends the program with its farewell.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "content/content.h"
#include "display/display.h"
#include "display/navigation.h"
#include "frame/frame.h"
#include "frame/system_checks.h"
#include "tests/host/child_process.h"
#include "tests/support/program_state.h"
#include "tests/support/test_machine.h"
#include "tests/whole_issue/reading_script.h"

namespace {

// The literal is split after \x9C because a hex escape takes every hex digit that follows, and the
// "a" of "aw" is one.
const std::string farewell =
    std::string("Remember, BRENVOLT rules !!!\n\r15-04-1995 Wroc") + '\x9C' + "aw\n\r";

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// True when the screen's text window shows text_buffer's 17 lines of 44
// glyphs, pixel for pixel.
bool window_shows_text_buffer(test_support::TestMachine& pc) {
  // The window is 44 * 6 = 264 pixels wide and 17 * 8 = 136 high, with its corner at column 40,
  // row 59. Both images have rows of 320 bytes, but the text buffer starts at its own corner.
  const auto vram = pc->vram();
  // text_buffer is a real-mode segment, so shifting by 4 gives its linear address: 0x5000 becomes
  // 0x50000.
  const uint8_t* text = pc->memory().data() + (uint32_t{display::screen_buffers.text_buffer} << 4);
  for (int y = 0; y < 136; ++y)
    for (int x = 0; x < 264; ++x)
      if (vram[(59 + y) * 320 + 40 + x] != text[y * 320 + x]) return false;
  return true;
}

TEST(ReadWholeIssue, EveryPageIsShownAsRenderedAndTheRightButtonLeaves) {
  test_support::reset_program_state();
  const auto events = e2e::whole_issue_script();
  std::multimap<uint64_t, e2e::ScriptEvent> by_frame;
  for (const auto& e : events) by_frame.emplace(e.frame, e);

  test_support::TestMachine pc;
  pc.record_ports(false);
  uint16_t buttons = 0;
  std::set<uint16_t> shown;
  pc.on_frame([&](uint64_t frame) {
    // What the screen shows now (before this frame's events act).
    if (display::screen_buffers.text_buffer != 0 && window_shows_text_buffer(pc)) {
      // One complete match at any retrace is enough; a half-drawn page doesn't match and is simply
      // tried again at the next.
      shown.insert(display::page_variables.current_page);
    }
    // Events with the same frame keep their script order in a multimap, so a move listed before a
    // press sets the position first.
    auto [first, last] = by_frame.equal_range(frame);
    for (auto it = first; it != last; ++it) {
      const e2e::ScriptEvent& e = it->second;
      if (e.kind == e2e::ScriptEvent::Kind::move) pc->set_mouse_position(e.x, e.y);
      // The mask keeps other buttons held: 1 then 2 gives 3, and releasing 1 leaves 2.
      if (e.kind == e2e::ScriptEvent::Kind::press) buttons |= e.button;
      if (e.kind == e2e::ScriptEvent::Kind::release) buttons &= static_cast<uint16_t>(~e.button);
    }
    pc->set_mouse_buttons(buttons);
  });
  // A program that misses the last click is stopped here, and run then returns no exit code, which
  // fails the next check. The last event must have the highest frame.
  pc.switch_off_at_frame(events.back().frame + 200);

  EXPECT_EQ(pc.run(frame::start_up), uint8_t{0});
  EXPECT_TRUE(ends_with(pc.console(), farewell));
  for (uint16_t page = 0; page < content::page_count; ++page) {
    EXPECT_TRUE(shown.count(page)) << "page " << page << " was never shown whole";
  }
  // Leaving must follow the last event within two retraces, well before the switch-off.
  EXPECT_LE(pc->frames(), events.back().frame + 2);
}

// Here the program runs in a child process, so no globals need resetting; the ending is judged
// from its exit status, output and report.
TEST(ReadWholeIssue, TheSameScriptThroughTheHeadlessHost) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("diskmag-e2e-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto script = dir / "read.txt";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the child starts.
  std::ofstream(script) << e2e::script_text(e2e::whole_issue_script());
  const auto report = dir / "report.json";
  const auto run = host::test::run_child(
      {DISKMAG_PATH, "--headless", "--mouse", script.string(), "--report", report.string()},
      120'000);
  EXPECT_EQ(run.status, 0) << run;
  EXPECT_TRUE(ends_with(run.out, farewell));
  const std::string json = host::test::read_file(report.string());
  EXPECT_NE(json.find("\"ended\": \"exit\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"exit_code\": 0"), std::string::npos) << json;
  std::filesystem::remove_all(dir);
}

}  // namespace
