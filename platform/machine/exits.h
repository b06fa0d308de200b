// The two ways a program run ends without returning. The system code is
// exception-neutral; the hosts (and the test fixture) catch these.
#pragma once

#include <cstdint>

namespace machine {

// DOS function 4Ch: the program ended itself with an exit code. Its open files
// are closed by then.
struct ProgramExit {
  uint8_t code = 0;
};

// The machine was switched off (window closed, signal, frame limit reached);
// thrown at the program's next wait point.
struct SwitchedOff {};

}  // namespace machine
