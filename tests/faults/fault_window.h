// The fault tests' window cases: the shared scratch-folder fixture on the
// private X server of tests/host/xvfb.h.
#pragma once

#include <string>
#include <vector>

#include "tests/faults/fault_run.h"
#include "tests/host/xvfb.h"

namespace faults {

// The window host on the suite's private X server (the tests skip without
// Xvfb).
class WindowFaultTest : public host::test::WithXvfb<FaultTest> {
 protected:
  // As for every window child, and no thread reports from inside Mesa's
  // uninstrumented renderer.
  static std::vector<std::string> window_environment(const std::string& audio = "dummy");
};

}  // namespace faults
