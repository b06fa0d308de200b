// SIGINT, SIGTERM and SIGHUP switch the machine off: the handlers only raise
// a flag that the hosts look at while the program waits. SIGPIPE and SIGXFSZ
// are ignored, so that an output that cannot be written (a reader that has
// gone, a file size limit) fails with its reason as any other write.
#pragma once

namespace host {

void install_signal_handlers();
bool stop_requested();

}  // namespace host
