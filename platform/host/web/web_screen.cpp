/*
 * Skips the RGBA conversion when the watch reports no change, leaving the last picture in place.
 */
#include "platform/host/web/web_screen.h"

namespace host::web {

bool WebScreen::update(const machine::Machine& machine) {
  if (!watch_.take(machine.vram(), machine.dac())) return false;
  to_rgba(watch_.pixels(), watch_.dac(), rgba_.data());
  return true;
}

}  // namespace host::web
