// The headless host: no window, no audio device, one thread. Time is the
// machine's own and moves on only while the program waits, so the same
// options always give the same run.
#pragma once

#include "platform/host/session.h"

namespace host {

int run_headless(Session& session, Program program);

}  // namespace host
