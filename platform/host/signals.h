// SIGINT and SIGTERM switch the machine off: the handlers only raise a flag
// that the hosts look at while the program waits.
#pragma once

namespace host {

void install_signal_handlers();
bool stop_requested();

}  // namespace host
