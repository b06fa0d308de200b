// The program's mutable globals put back as a fresh process has them (zero),
// for fixtures that run the program, or parts of it, more than once in one
// test process. Every such global of frame/, display/ and player/ is reset
// here; check_program_state.sh fails when a new one is not.
#pragma once

namespace test_support {

void reset_program_state();

}  // namespace test_support
