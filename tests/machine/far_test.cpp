// Far accesses, the program image's constant objects and the debug checks
// of segment overruns.
#include <gtest/gtest.h>

#include <array>

#include "platform/dos.h"
#include "platform/far_ptr.h"
#include "tests/support/test_machine.h"

namespace {

using platform::FarPtr;
using test_support::TestMachine;

TEST(Far, WordsAreLittleEndianAndPointersAlias) {
  TestMachine pc;
  // An address is segment * 16 + offset, so 2000:0010, 2001:0000 and 1FFF:0020 all name byte
  // 0x20010. The low byte EF lies there and BE one above it.
  platform::far_write16(FarPtr{0x2000, 0x0010}, 0xBEEF);
  EXPECT_EQ(platform::far_read8(FarPtr{0x2001, 0x0000}), 0xEF);
  EXPECT_EQ(platform::far_read8(FarPtr{0x2000, 0x0011}), 0xBE);
  EXPECT_EQ(platform::far_read16(FarPtr{0x1FFF, 0x0020}), 0xBEEF);
}

TEST(Far, CopiesAndFillsStayWithinTheirCount) {
  TestMachine pc;
  // The destination starts at FF00 so that 0x100 bytes end exactly at offset FFFF. One byte more
  // would show up at 5000:0000, the next address in memory.
  const FarPtr a{0x3000, 0}, b{0x4000, 0xFF00};
  platform::far_fill(a, 0x55, 0x100);
  platform::far_copy(b, a, 0x100);  // up to the segment's last byte
  EXPECT_EQ(platform::far_read8(FarPtr{0x4000, 0xFFFF}), 0x55);
  EXPECT_EQ(platform::far_read8(FarPtr{0x5000, 0x0000}), 0x00);
  std::array<uint8_t, 4> near{1, 2, 3, 4};
  platform::far_copy_from_near(a, near.data(), 4);
  // Reads one byte more than was copied in: the fifth must still hold the 0x55 of the earlier
  // fill.
  std::array<uint8_t, 5> back{};
  platform::far_copy_to_near(back.data(), a, 5);
  EXPECT_EQ(back, (std::array<uint8_t, 5>{1, 2, 3, 4, 0x55}));
}

// As DOS loads a program: the constant objects lie in its load image, right
// behind the PSP inside its own block, so start-up's shrink of the block keeps
// them and the blocks it allocates then lie above them.
TEST(FarConstant, PlacedOnceInTheLoadImageBehindThePspAndKeyedByPointer) {
  TestMachine pc;
  // Static because far_constant recognises an object by its address, which therefore has to stay
  // the same and not be reused. The size, 40000 bytes, is exactly 2500 paragraphs.
  static const std::array<uint8_t, 40000> text = [] {
    std::array<uint8_t, 40000> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint8_t>(i * 7);
    return t;
  }();
  static const std::array<uint8_t, 3> tiny{9, 8, 7};
  const uint16_t psp = platform::dos::own_block();
  // The program's block starts out owning all free memory, so without this shrink the allocation
  // below would find none.
  ASSERT_TRUE(platform::dos::resize_memory(psp, 0x2000).ok);
  const FarPtr p = platform::far_constant(text.data(), text.size());
  const FarPtr q = platform::far_constant(tiny.data(), tiny.size());
  // The PSP takes 256 bytes, which is 0x10 paragraphs, so the first constant starts there. The
  // second follows at 40000 / 16 = 2500 paragraphs further on.
  EXPECT_EQ(p, (FarPtr{static_cast<uint16_t>(psp + 0x10), 0}));
  EXPECT_EQ(q, (FarPtr{static_cast<uint16_t>(p.segment + 2500), 0}));
  EXPECT_EQ(platform::far_constant(text.data(), text.size()), p);
  const platform::dos::MemoryResult block = platform::dos::allocate_memory(0x1000);
  ASSERT_TRUE(block.ok);
  // Fills the new block with a marker, so an overlap with the constants would show in the two
  // reads that follow.
  platform::far_fill(FarPtr{block.value, 0}, 0xEE, 0xFFFF);
  EXPECT_EQ(platform::far_read8(platform::far_add(p, 39999)), text[39999]);
  EXPECT_EQ(platform::far_read8(q), 9);
}

TEST(FarConstantDeathTest, AnImageLargerThanTheProgramsBlockStopsTheRun) {
  static const std::array<uint8_t, 0x1000> big{};
  // The block of 0x100 paragraphs holds 4096 bytes, but the PSP already takes 256 of them, so an
  // object of 4096 cannot fit. The machine is built inside the lambda so that it lives in the
  // process that dies.
  const auto place_in_a_small_block = [] {
    TestMachine pc;
    platform::dos::resize_memory(platform::dos::own_block(), 0x100);
    platform::far_constant(big.data(), big.size());
  };
  EXPECT_DEATH(place_in_a_small_block(),
               "no room for 4096 more bytes in the program's block of 0x100 paragraphs");
}

#ifndef NDEBUG
TEST(FarDeathTest, OverrunsStopTheRunNamingThePointer) {
  // Gives each access a fresh machine inside the death statement.
  auto run = [](auto access) {
    TestMachine pc;
    access();
  };
  EXPECT_DEATH(run([] {
                 // FF00 + 0x101 is 0x10001, one byte beyond the segment.
                 platform::far_fill(FarPtr{0x1234, 0xFF00}, 0, 0x101);
               }),
               "far_fill destination 1234:FF00 \\+ 257 bytes");
  EXPECT_DEATH(run([] {
                 // The destination range fits in its segment, so the message has to name the
                 // source, where 0x8000 + 0x8001 overruns by one.
                 platform::far_copy(FarPtr{0x1000, 0}, FarPtr{0x2000, 0x8000}, 0x8001);
               }),
               "far_copy source 2000:8000");
  EXPECT_DEATH(run([] {
                 // The low byte at FFFF is still inside, but the word's high byte would lie at
                 // offset 0x10000.
                 platform::far_read16(FarPtr{0x1000, 0xFFFF});
               }),
               "far_read16 at 1000:FFFF");
  EXPECT_DEATH(run([] {
                 // Computing the pointer is enough to stop the run, with no memory access: FFF0 +
                 // 0x10 no longer fits in 16 bits.
                 platform::far_add(FarPtr{0x1000, 0xFFF0}, 0x10);
               }),
               "far_add from 1000:FFF0");
  // The machine's own check, before DOS looks at the handle.
  EXPECT_DEATH(run([] {
                 platform::dos::read_file(5, 0x101, FarPtr{0x1234, 0xFF00});
               }),
               "DOS read destination 1234:FF00 \\+ 257 bytes");
}
#endif

}  // namespace
