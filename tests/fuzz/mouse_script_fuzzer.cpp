// libFuzzer target: fuzz::run_mouse_script on each input.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::run_mouse_script(data, size);
  return 0;
}
