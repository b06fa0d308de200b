// The program frame: start-up, the main loop and shutdown.
#pragma once

namespace frame {

// The program's entry. Ends in the main loop for ever, or in an exit with
// code 255 when a start-up check fails.
[[noreturn]] void start_up();

// Shutdown, from the right button on a contents page; exit code 0.
[[noreturn]] void shut_down();

}  // namespace frame
