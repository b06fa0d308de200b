// The card's register map is written three times: in the player
// (player/gus.h), in the machine's card (platform/machine/gf1.h) and in the
// port trace's choice of ports (platform/host/port_trace.h). They must name
// the same ports and registers.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "platform/host/port_trace.h"
#include "platform/machine/gf1.h"
#include "player/gus.h"

namespace {

TEST(RegisterMap, ThePlayerTheCardAndTheTraceAgree) {
  EXPECT_EQ(player::gus_base_port, machine::gf1_base_port);
  using P = player::Gf1Port;
  using M = machine::Gf1Port;
  const std::pair<P, M> ports[] = {
      {P::mix_control, M::mix_control},   {P::irq_status, M::irq_status},
      {P::voice_select, M::voice_select}, {P::register_select, M::register_select},
      {P::data_low, M::data_low},         {P::data_high, M::data_high},
      {P::dram_data, M::dram_data},
  };
  for (const auto& [player_port, card_port] : ports) {
    const auto offset = static_cast<uint16_t>(player_port);
    EXPECT_EQ(offset, static_cast<uint16_t>(card_port));
    // The trace shows every access the player makes to the card.
    const auto port = static_cast<uint16_t>(player::gus_base_port + offset);
    EXPECT_TRUE(host::traced_port(host::PortDirection::out, port)) << std::hex << port;
    EXPECT_TRUE(host::traced_port(host::PortDirection::in, port)) << std::hex << port;
  }
  EXPECT_EQ(static_cast<uint8_t>(player::Gf1Register::dram_address_low),
            machine::Gf1::dram_address_low_register);
  EXPECT_EQ(static_cast<uint8_t>(player::Gf1Register::dram_address_high),
            machine::Gf1::dram_address_high_register);
}

// Every voice register the player writes is one the card keeps: written on
// a voice through the player's numbers, it reads back under number + 0x80
// (a register's unused bits read as 1).
TEST(RegisterMap, TheCardKeepsEveryVoiceRegisterThePlayerWrites) {
  using R = player::Gf1Register;
  struct Case {
    R reg;
    bool sixteen_bit;
    uint16_t value;
    uint16_t kept;  // the bits it keeps (the others read as 1)
  };
  const Case cases[] = {
      {R::frequency_control, true, 0x1234, 0xFFFE}, {R::start_high, true, 0x0123, 0x1FFF},
      {R::start_low, true, 0x4560, 0xFFE0},         {R::end_high, true, 0x0456, 0x1FFF},
      {R::end_low, true, 0x7890, 0xFFE0},           {R::ramp_rate, false, 0x3F, 0xFF},
      {R::ramp_start, false, 0x40, 0xFF},           {R::ramp_end, false, 0xF0, 0xFF},
      {R::current_volume, true, 0x8000, 0xFFF0},    {R::pan_position, false, 0x05, 0x0F},
  };
  machine::Gf1 card;
  const auto port = [](player::Gf1Port p) { return static_cast<uint16_t>(p); };
  // Out of reset, as the player's start leaves it.
  card.write8(port(player::Gf1Port::register_select), static_cast<uint8_t>(R::reset));
  card.write8(port(player::Gf1Port::data_high), 0x07);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.reg));
    card.write8(port(player::Gf1Port::voice_select), 3);
    card.write8(port(player::Gf1Port::register_select), static_cast<uint8_t>(c.reg));
    if (c.sixteen_bit) {
      card.write16(port(player::Gf1Port::data_low), c.value);
    } else {
      card.write8(port(player::Gf1Port::data_high), static_cast<uint8_t>(c.value));
    }
    card.write8(port(player::Gf1Port::register_select), static_cast<uint8_t>(c.reg) | 0x80);
    const uint16_t read = c.sixteen_bit ? card.read16(port(player::Gf1Port::data_low))
                                        : card.read8(port(player::Gf1Port::data_high));
    EXPECT_EQ(read & c.kept, c.value & c.kept);
  }
}

}  // namespace
