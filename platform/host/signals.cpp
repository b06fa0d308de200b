/*
 * Reduces the stop signals to one flag that ordinary code polls.
 */
#include "platform/host/signals.h"

#include <atomic>
#include <csignal>

namespace host {
namespace {

std::atomic<bool> stop_flag{false};
// A handler that needed a lock could deadlock with the thread it interrupted.
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void on_stop_signal(int) { stop_flag.store(true); }

}  // namespace

void install_signal_handlers() {
  for (const int stop_signal : {SIGINT, SIGTERM, SIGHUP})
    std::signal(stop_signal, &on_stop_signal);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

bool stop_requested() { return stop_flag.load(std::memory_order_relaxed); }

}  // namespace host
