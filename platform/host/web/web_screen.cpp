#include "platform/host/web/web_screen.h"

#include <algorithm>

namespace host::web {

bool WebScreen::update(const machine::Machine& machine) {
  const auto vram = machine.vram();
  const auto dac = machine.dac();
  if (converted_ && std::equal(vram.begin(), vram.end(), shown_vram_.begin()) &&
      std::equal(dac.begin(), dac.end(), shown_dac_.begin())) {
    return false;
  }
  std::copy(vram.begin(), vram.end(), shown_vram_.begin());
  std::copy(dac.begin(), dac.end(), shown_dac_.begin());
  converted_ = true;
  uint8_t colours[256][4];
  for (int e = 0; e < 256; ++e) {
    for (int c = 0; c < 3; ++c) colours[e][c] = expand_dac(dac[e * 3 + c]);
    colours[e][3] = 0xFF;
  }
  uint8_t* out = rgba_.data();
  for (const uint8_t index : vram) {
    std::copy_n(colours[index], 4, out);
    out += 4;
  }
  return true;
}

}  // namespace host::web
