// The memory probe as a DOS program, entered from platform/dos's start-up.
#include "tests/dos/memory_probe.h"

extern "C" [[noreturn]] void dos_main() { memory_probe::run(); }
