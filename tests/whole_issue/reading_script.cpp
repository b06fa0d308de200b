#include "tests/whole_issue/reading_script.h"

#include "content/content.h"

namespace e2e {

namespace {

// A reveal takes 17 frames and the main loop one more; the waits leave room.
constexpr uint64_t settle_frames = 25;
constexpr uint64_t frames_per_page_turn = 18;
constexpr int next_arrow_x = 10, next_arrow_y = 150;
constexpr int contents_x = 100;

class Builder {
 public:
  void move(int x, int y) { events.push_back({frame, ScriptEvent::Kind::move, x, y, 0}); }
  void click(uint16_t button) {
    events.push_back({frame, ScriptEvent::Kind::press, 0, 0, button});
    events.push_back({frame + 2, ScriptEvent::Kind::release, 0, 0, button});
    frame += settle_frames;
  }
  void hold(uint16_t button, uint64_t frames) {
    events.push_back({frame, ScriptEvent::Kind::press, 0, 0, button});
    frame += frames;
    events.push_back({frame, ScriptEvent::Kind::release, 0, 0, button});
    frame += 3;
  }
  void wait(uint64_t frames) { frame += frames; }

  uint64_t frame = 1;
  std::vector<ScriptEvent> events;
};

}  // namespace

std::vector<ScriptEvent> whole_issue_script() {
  Builder b;
  // Out of the text window while the first page is revealed.
  b.move(next_arrow_x, 100);
  b.wait(settle_frames);
  for (uint16_t entry = 0; entry < content::contents_link_count; ++entry) {
    const content::ContentsLink& link = content::contents_links[entry];
    if (link.first_page == 0) continue;
    // Entries 1 to 17 are page 0's lines, 18 to 34 page 1's.
    const bool second_page = entry > 17;
    if (second_page) {
      b.move(next_arrow_x, next_arrow_y);
      b.click(1);
    }
    const int line = second_page ? entry - 18 : entry - 1;
    b.move(contents_x, 59 + 8 * line + 3);
    b.click(1);
    // Hold the next arrow: one page a reveal, until the article's last page.
    b.move(next_arrow_x, next_arrow_y);
    b.wait(2);
    b.hold(1, (link.last_page - link.first_page) * frames_per_page_turn + 5);
    b.click(2);  // back to contents page 0
  }
  b.events.push_back({b.frame, ScriptEvent::Kind::press, 0, 0, 2});  // and out
  return b.events;
}

std::string script_text(const std::vector<ScriptEvent>& events) {
  std::string text = "# reads every page of the issue, then leaves\n";
  for (const ScriptEvent& e : events) {
    text += std::to_string(e.frame);
    if (e.kind == ScriptEvent::Kind::move) {
      text += " move " + std::to_string(e.x) + " " + std::to_string(e.y) + "\n";
    } else {
      text += e.kind == ScriptEvent::Kind::press ? " press " : " release ";
      text += e.button == 1 ? "left\n" : "right\n";
    }
  }
  return text;
}

}  // namespace e2e
