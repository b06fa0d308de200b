// The DOS program's entry after start.S has set the machine up: the frame.
#include "frame/frame.h"

extern "C" [[noreturn]] void dos_main() { frame::start_up(); }
