// The card as the program meets it: through the machine's port bus at
// 0x220, and nothing there when the machine has no card.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/ports.h"
#include "tests/support/test_machine.h"

namespace {

void write8(uint8_t r, uint8_t value) {
  platform::port_out8(0x323, r);
  platform::port_out8(0x325, value);
}

uint8_t read8(uint8_t r) {
  platform::port_out8(0x323, r);
  return platform::port_in8(0x325);
}

void poke(uint32_t address, uint8_t value) {
  platform::port_out8(0x323, 0x43);
  platform::port_out16(0x324, static_cast<uint16_t>(address));
  write8(0x44, static_cast<uint8_t>(address >> 16));
  platform::port_out8(0x327, value);
}

uint8_t peek(uint32_t address) {
  platform::port_out8(0x323, 0x43);
  platform::port_out16(0x324, static_cast<uint16_t>(address));
  write8(0x44, static_cast<uint8_t>(address >> 16));
  return platform::port_in8(0x327);
}

TEST(Gf1InMachine, CardAnswersAt0x220AndSetsTheFrameLength) {
  test_support::TestMachine pc;
  write8(0x4C, 0x00);
  write8(0x4C, 0x01);
  write8(0x4C, 0x07);
  EXPECT_EQ(read8(0x4C), 0x07);
  write8(0x0E, 0xD3);
  EXPECT_EQ(pc->frame_ticks(), 1600u);
  poke(0x12345, 0x5A);
  poke(0x02345, 0xA5);
  EXPECT_EQ(peek(0x12345), 0x5A);
  EXPECT_EQ(peek(0x02345), 0xA5);

  // A stopped voice at full volume on a non-zero byte, line output on:
  // machine time passing renders it.
  poke(0x100, 64);
  platform::port_out8(0x322, 0);
  write8(0x0E, 0xC0);  // one voice
  platform::port_out8(0x323, 0x0A);
  platform::port_out16(0x324, 0x0002);  // address 0x100
  platform::port_out8(0x323, 0x0B);
  platform::port_out16(0x324, 0x0000);
  platform::port_out8(0x323, 0x09);
  platform::port_out16(0x324, 0xFFF0);
  platform::port_out8(0x220, 0x01);
  std::vector<int16_t> out(2 * 40);
  pc->render_audio(out.data(), 40);
  EXPECT_EQ(out[0], 9184);  // pan 7 from power-up
  EXPECT_EQ(out[1], 8176);
}

TEST(Gf1InMachine, NoCardReadsAllOnes) {
  machine::MachineConfig config;
  config.card_present = false;
  test_support::TestMachine pc(config);
  write8(0x4C, 0x07);
  EXPECT_EQ(read8(0x4C), 0xFF);
  platform::port_out8(0x323, 0x8A);
  EXPECT_EQ(platform::port_in16(0x324), 0xFFFF);
  EXPECT_EQ(platform::port_in8(0x226), 0xFF);
  EXPECT_EQ(platform::port_in8(0x327), 0xFF);
  std::vector<int16_t> out(2 * 40, 1);
  pc->render_audio(out.data(), 40);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
}

}  // namespace
