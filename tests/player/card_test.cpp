// The card layer: frequency_table, split_address, pan_table and the port
// traffic of gus_init and gus_poke.
#include <gtest/gtest.h>

#include <algorithm>

#include "player/gus.h"
#include "player/gus_tables.h"
#include "tests/player/player_fixture.h"

namespace {

using player_test::Traffic;

// Checks the tables and the address split by value, and gus_poke and gus_init by the port accesses
// they make. For those two the fixture records the traffic and the test builds the expected
// sequence in a Traffic, so order and width count too.
class CardTest : public player_test::PlayerFixture {};

TEST(FrequencyTable, EntriesFromTheIntegerRule) {
  player::build_frequency_table();
  struct Case {
    uint16_t period;
    uint16_t value;
  };
  // Period times value stays near 118,000: 428 * 276 = 118,128. Doubling the period halves the
  // value.
  for (const Case c : {Case{108, 1094}, Case{113, 1045}, Case{214, 552}, Case{428, 276},
                       Case{856, 138}, Case{907, 130}, Case{908, 130}}) {
    EXPECT_EQ(player::frequency_table[c.period], c.value) << "period " << c.period;
  }
  for (uint16_t p = 0; p < player::frequency_first_period; ++p) {
    ASSERT_EQ(player::frequency_table[p], 0) << "period " << p;
  }
  // Neighbours may be equal, as 907 and 908 are. The loop starts above 108 because the step up
  // from the zero entries would fail.
  for (uint16_t p = 109; p < player::frequency_table_size; ++p) {
    ASSERT_LE(player::frequency_table[p], player::frequency_table[p - 1]) << "period " << p;
  }
}

TEST(SplitAddress, VoiceRegisterPairs) {
  struct Case {
    uint32_t address;
    uint16_t high;
    uint16_t low;
  };
  // High is the address shifted right by 7, low its bottom 7 bits shifted left by 9: 0x12345 gives
  // 0x246 and 0x45 << 9 = 0x8A00.
  for (const Case c : {Case{0x12345, 0x0246, 0x8A00}, Case{0, 0, 0}, Case{0x7F, 0, 0xFE00},
                       Case{0x80, 1, 0}, Case{0xFFFFF, 0x1FFF, 0xFE00}}) {
    const player::SplitAddress split = player::split_address(c.address);
    EXPECT_EQ(split.high, c.high) << std::hex << c.address;
    EXPECT_EQ(split.low, c.low) << std::hex << c.address;
  }
}

TEST(PanTable, RowsForFourSixAndEightChannels) {
  const uint8_t four[] = {6, 9, 9, 6};
  const uint8_t six[] = {6, 6, 9, 9, 9, 6};
  const uint8_t eight[] = {6, 6, 9, 9, 9, 9, 6, 6};
  // Rows are indexed by channels / 2 - 2, so 4, 6 and 8 channels take rows 0, 1 and 2.
  EXPECT_TRUE(std::equal(four, four + 4, player::pan_table[4 / 2 - 2]));
  EXPECT_TRUE(std::equal(six, six + 6, player::pan_table[6 / 2 - 2]));
  EXPECT_TRUE(std::equal(eight, eight + 8, player::pan_table[8 / 2 - 2]));
}

TEST_F(CardTest, GusPokeWritesTheFullAddressThenTheByte) {
  start_recording();
  player::gus_poke(0x12345, 0xAB);
  Traffic expected;
  expected.out8(0x323, 0x43)
      .out16(0x324, 0x2345)
      .out8(0x323, 0x44)
      .out8(0x325, 0x01)
      .out8(0x327, 0xAB);
  EXPECT_EQ(recorded(), expected.accesses);
}

TEST_F(CardTest, GusInitResetsAndSetsUpTheCardInOrder) {
  start_recording();
  player::gus_init();

  Traffic expected;
  expected.write8(0x4C, 0x00).delay().write8(0x4C, 0x01).delay();
  // The low five bits of 0xD3 are 19, the voice count less one, which matches the 20 voices set up
  // last.
  expected.write8(0x41, 0x00).write8(0x45, 0x00).write8(0x49, 0x00).write8(0x0E, 0xD3);
  expected.in8(0x226);
  expected.read8(0x41).read8(0x49).read8(0x8F);
  // All 32 voices are stopped, not just the 20 in use.
  for (int v = 31; v >= 0; --v) {
    expected.select(static_cast<uint8_t>(v)).write8(0x00, 0x03).write8(0x0D, 0x03);
  }
  expected.read8(0x41).read8(0x49).read8(0x8F);
  expected.write8(0x4C, 0x07);
  for (uint8_t v = 0; v < 20; ++v) {
    expected.select(v).write8(0x06, 0x3F).write16(0x09, 0x4E20);
  }
  // Reads are compared by port and width only: their values are the card's.
  EXPECT_EQ(without_read_values(recorded()), without_read_values(expected.accesses));
  EXPECT_EQ(player::frequency_table[428], 276);
}

}  // namespace
