// The window host: the program on the main thread with the screen in an SDL2
// window, the card on the audio device, and the timer on the audio clock (or,
// without an audio device, on a thread that follows the wall clock).
#pragma once

#include "platform/host/session.h"

namespace host {

int run_window(Session& session, Program program);

}  // namespace host
