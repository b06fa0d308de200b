/*
 * Adds ThreadSanitizer's suppression file to the environment the base fixture builds for a window
 * child.
 */
#include "tests/faults/fault_window.h"

namespace faults {

std::vector<std::string> WindowFaultTest::window_environment(const std::string& audio) {
  std::vector<std::string> environment = WithXvfb::window_environment(audio);
  environment.push_back(std::string("TSAN_OPTIONS=suppressions=") + DM_FAULTS_TSAN_SUPPRESSIONS);
  return environment;
}

}  // namespace faults
