// libFuzzer target: fuzz::run_text_source on each input.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::run_text_source(data, size);
  return 0;
}
