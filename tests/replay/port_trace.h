// Card traffic as text, one line per port access ("out8 322 01",
// "out16 324 d550", "in8 220"), so a mismatch shows as a readable diff; and a
// builder for the expected lines in terms of the card layer's operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "player/gus.h"

namespace replay_test {

std::string describe(const machine::PortAccess& access);

class Traffic {
 public:
  Traffic& select(uint8_t voice);
  Traffic& write8(player::Gf1Register r, uint8_t value);
  Traffic& write16(player::Gf1Register r, uint16_t value);
  Traffic& read16(player::Gf1Register r);
  Traffic& delay();
  // A voice address pair, high register first.
  Traffic& address(player::Gf1Register high, player::Gf1Register low, uint32_t address);
  // The ramp operation from card value `from` to `to`.
  Traffic& ramp(uint16_t from, uint16_t to);
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// Records the card's port accesses (0x220..0x32F) while it lives.
class CardRecorder {
 public:
  explicit CardRecorder(machine::Machine& pc);
  ~CardRecorder();
  // The lines so far, and forget them.
  std::vector<std::string> take();

 private:
  machine::Machine& pc_;
  std::vector<std::string> lines_;
};

}  // namespace replay_test
