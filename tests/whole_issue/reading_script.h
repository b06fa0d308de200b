// A mouse script that reads the whole issue: every article opened from the
// contents, turned through to its last page with the next arrow, and left
// with the right button; at the end the right button on the contents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct ScriptEvent {
  uint64_t frame = 0;
  enum class Kind { move, press, release } kind = Kind::move;
  int x = 0;
  int y = 0;
  uint16_t button = 0;  // 1 left, 2 right
};

std::vector<ScriptEvent> whole_issue_script();

// The same events in the host's --mouse file format.
std::string script_text(const std::vector<ScriptEvent>& events);

}  // namespace e2e
