// The card's register protocol: active voices and frame length, the reset
// register, the data-low latch, read-back of undefined bits, DRAM access and
// the IRQ source register.
#include <gtest/gtest.h>

#include <vector>

#include "tests/gf1/card_driver.h"

namespace gf1_test {
namespace {

TEST(Gf1Registers, ActiveVoicesSetTheFrameLength) {
  struct Case {
    uint8_t written;
    uint32_t voices;
    uint32_t frame_ticks;
  };
  const Case cases[] = {
      {0xD3, 20, 1600},                 // the player's value: 30,870 Hz
      {0xCD, 14, 1120},                 // 44,100 Hz
      {0xDF, 32, 2560}, {0xC0, 1, 80},  // no clamp to 14
      {0xF3, 20, 1600},                 // bits 7..5 are not kept
  };
  for (const Case& c : cases) {
    CardDriver d;
    d.init();
    d.write8(reg::active_voices, c.written);
    EXPECT_EQ(d.card.active_voices(), c.voices) << int{c.written};
    EXPECT_EQ(d.card.frame_ticks(), c.frame_ticks) << int{c.written};
    EXPECT_EQ(d.read8(0x8E), 0xE0 | (c.voices - 1)) << int{c.written};
  }
  CardDriver d;
  d.init();
  EXPECT_EQ(machine::ticks_per_second / d.card.frame_ticks(), 30870u);
  EXPECT_EQ(machine::ticks_per_second % d.card.frame_ticks(), 0u);
}

TEST(Gf1Registers, ResetWritesAndReadBack) {
  struct Case {
    std::vector<uint8_t> writes;
    uint8_t read_back;
  };
  const Case cases[] = {
      {{0x00}, 0x00},
      {{0x00, 0x07}, 0x01},  // leaving reset clears the enables
      {{0x00, 0x01, 0x07}, 0x07},
      {{0x00, 0x01, 0x03}, 0x03},
      {{0x00, 0x01, 0x07, 0x06}, 0x00},  // back into reset: enables cleared
      {{0x00, 0x01, 0x0F}, 0x07},        // bits 7..3 are not kept
  };
  for (const Case& c : cases) {
    CardDriver d;
    for (uint8_t w : c.writes) d.write8(reg::reset, w);
    EXPECT_EQ(d.read8(reg::reset), c.read_back);
    EXPECT_EQ(d.read16(reg::reset), c.read_back * 0x0101);  // both data ports
    EXPECT_EQ(d.read8(0xCC), c.read_back);                  // globals compare 7 bits
  }
}

TEST(Gf1Registers, VoiceWritesAreIgnoredInReset) {
  CardDriver d;  // powers up in reset
  d.select_voice(5);
  d.write16(reg::frequency_control, 0x1234);
  d.write8(reg::pan_position, 3);
  EXPECT_EQ(d.read16(reg::read | reg::frequency_control), 0x0001);
  EXPECT_EQ(d.read8(reg::read | reg::pan_position), 0xF7);

  d.write8(reg::reset, 0x01);
  d.write16(reg::frequency_control, 0x1234);
  d.write8(reg::pan_position, 3);
  EXPECT_EQ(d.read16(reg::read | reg::frequency_control), 0x1235);
  EXPECT_EQ(d.read8(reg::read | reg::pan_position), 0xF3);

  // Voice registers survive a later reset.
  d.write8(reg::reset, 0x00);
  EXPECT_EQ(d.read16(reg::read | reg::frequency_control), 0x1235);
}

TEST(Gf1Registers, ReadBackGivesUndefinedBitsAsOne) {
  CardDriver d;
  d.init();
  d.select_voice(7);
  d.set_position(reg::start_high, 0x12345u << 9 | 0x025);
  d.set_position(reg::end_high, 0x12346u << 9);
  d.set_position(reg::current_high, 0xFFFFFu << 9 | 0x1FF);
  d.write16(reg::current_volume, 0x4E20);
  d.write8(reg::pan_position, 0x36);   // bits 7..4 not kept
  d.write16(reg::ramp_start, 0x4E20);  // 8-bit register: high byte
  d.write16(reg::ramp_end, 0xDF80);
  d.write8(reg::ramp_rate, 0x3F);

  struct Case {
    uint8_t r;
    uint16_t value;
  };
  const Case cases[] = {
      {0x82, 0xE246},  // address bits 19..7; bits 15..13 read as 1
      {0x83, 0x8A3F},  // the chip keeps 4 fraction bits of start and end
      {0x84, 0xE246},
      {0x85, 0x8C1F},
      // All 9 fraction bits of the current location.
      {0x8A, 0xFFFF},
      {0x8B, 0xFFFF},
      {0x89, 0x4E2F},  // volume bits 3..0 read as 1
      {0x8C, 0xF6F6},
      {0x87, 0x4E4E},
      {0x88, 0xDFDF},
      {0x86, 0x3F3F},
      {0x80, 0x0303},
      {0x8D, 0x0303},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d.read16(c.r), c.value) << std::hex << int{c.r};
  }
}

TEST(Gf1Registers, DataLowLatchesAndDataHighExecutes) {
  CardDriver d;
  d.init();
  d.select_voice(0);
  d.card.write8(register_select, reg::frequency_control);
  d.card.write8(data_low, 0x34);
  EXPECT_EQ(d.read16(0x81), 0x0001);  // a byte to data low only latches
  d.card.write8(register_select, reg::frequency_control);
  d.card.write8(data_high, 0x12);
  EXPECT_EQ(d.read16(0x81), 0x1235);

  // The latch outlives a register select.
  d.card.write8(register_select, reg::frequency_control);
  d.card.write8(data_low, 0x78);
  d.card.write8(register_select, reg::current_volume);
  d.card.write8(data_high, 0x56);
  EXPECT_EQ(d.volume(), 0x567F);
}

TEST(Gf1Registers, DramPokeAndPeekUseTwentyAddressBits) {
  const uint32_t addresses[] = {0x00000, 0x0FFFF, 0x10000, 0x12345, 0x02345, 0x80000, 0xFFFFF};
  CardDriver d;
  d.init();
  for (uint32_t a : addresses) d.poke(a, static_cast<uint8_t>(a * 7 + 1));
  for (uint32_t a : addresses) {
    EXPECT_EQ(d.peek(a), static_cast<uint8_t>(a * 7 + 1)) << std::hex << a;
  }
  // Only bits 3..0 of the high address register count, and the data port
  // does not move the address on.
  d.write16(reg::dram_address_low, 0x2345);
  d.write8(reg::dram_address_high, 0xF1);
  EXPECT_EQ(d.read8(reg::dram_address_high), 0xF1);
  EXPECT_EQ(d.card.read8(dram_data), static_cast<uint8_t>(0x12345 * 7 + 1));
  EXPECT_EQ(d.card.read8(dram_data), static_cast<uint8_t>(0x12345 * 7 + 1));
  // The address low register also takes a byte pair.
  d.card.write8(register_select, reg::dram_address_low);
  d.card.write8(data_low, 0xFF);
  d.card.write8(data_high, 0xFF);
  d.write8(reg::dram_address_high, 0x0F);
  EXPECT_EQ(d.card.read8(dram_data), static_cast<uint8_t>(0xFFFFF * 7 + 1));
}

TEST(Gf1Registers, WaveAndRampIrqsAreReportedAndAcknowledged) {
  CardDriver d;
  d.init_and_open();
  EXPECT_EQ(d.read8(reg::irq_source), 0xFF);
  EXPECT_EQ(d.card.read8(irq_status), 0x00);

  d.select_voice(3);
  d.play(at(0x100), at(0x101), at(0x101), 1024, 0x20);  // one-shot, IRQ on
  d.select_voice(6);
  d.write16(reg::ramp_start, 0x4000);
  d.write16(reg::ramp_end, 0x4100);
  d.write16(reg::current_volume, 0x40F0);
  d.write8(reg::ramp_control, 0x20);  // rising ramp, IRQ on
  d.render(2);

  d.select_voice(3);
  EXPECT_EQ(d.read8(reg::read | reg::voice_control), 0xA1);
  EXPECT_EQ(d.card.read8(irq_status), 0x60);
  EXPECT_EQ(d.read8(reg::irq_source), 0x63);  // voice 3, wave IRQ (bit 7 low)
  EXPECT_EQ(d.read8(reg::irq_source), 0xA6);  // voice 6, ramp IRQ (bit 6 low)
  EXPECT_EQ(d.read8(reg::irq_source), 0xFF);
  EXPECT_EQ(d.read8(reg::read | reg::voice_control), 0x21);

  // A stopped voice whose next step passes its end raises the IRQ again.
  d.render(1);
  EXPECT_EQ(d.read8(reg::read | reg::voice_control), 0xA1);
  // Turning the IRQ enable off clears the pending bit.
  d.write8(reg::voice_control, 0x01);
  EXPECT_EQ(d.read8(reg::read | reg::voice_control), 0x01);
  // So does a reset.
  d.select_voice(6);
  d.write8(reg::ramp_control, 0x20);
  d.render(1);
  EXPECT_EQ(d.read8(reg::read | reg::ramp_control), 0xA1);
  d.write8(reg::reset, 0x00);
  EXPECT_EQ(d.read8(reg::read | reg::ramp_control), 0x21);
}

}  // namespace
}  // namespace gf1_test
