// The DOS memory arena as the program uses it: the resize-to-FFFFh query,
// allocate / free / resize by paragraphs, and DOS's failure answers.
#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/far_ptr.h"
#include "tests/support/test_machine.h"

namespace {

using platform::dos::allocate_memory;
using platform::dos::free_memory;
using platform::dos::own_block;
using platform::dos::resize_memory;
using test_support::TestMachine;

machine::MachineConfig with_free(uint16_t paragraphs) {
  machine::MachineConfig config;
  config.free_paragraphs = paragraphs;
  return config;
}

class FreeMemory : public ::testing::TestWithParam<uint16_t> {};

TEST_P(FreeMemory, ResizeToFFFFhFailsWithExactlyTheFreeMemory) {
  TestMachine pc(with_free(GetParam()));
  const auto answer = resize_memory(own_block(), 0xFFFF);
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, 8);
  EXPECT_EQ(answer.largest_paragraphs, GetParam());
  // The block is left as it was: asking again gives the same.
  EXPECT_EQ(resize_memory(own_block(), 0xFFFF).largest_paragraphs, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sizes, FreeMemory,
                         ::testing::Values(0x5FFF, 0x6000, machine::default_free_paragraphs,
                                           machine::max_free_paragraphs));

TEST(Arena, ConfigOutsideTheRangeIsRefused) {
  EXPECT_THROW(machine::Machine(with_free(machine::max_free_paragraphs + 1)),
               std::invalid_argument);
  EXPECT_THROW(machine::Machine(with_free(0)), std::invalid_argument);
}

// DOSBox's layout: the PSP at 0195h, the program's block the last of the
// chain, memory to 9FFEh; less free memory ends the memory earlier, and the
// PSP's top-of-memory word says where.
TEST(Arena, ProgramBlockStartsWhereDosBoxPutsItAndEndsAtTheTopOfMemory) {
  for (const uint16_t paragraphs : {machine::default_free_paragraphs, uint16_t{0x6000}}) {
    TestMachine pc(with_free(paragraphs));
    const uint16_t psp = own_block();
    EXPECT_EQ(psp, 0x0195);
    const std::vector<machine::ArenaBlock> blocks = pc->arena();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_NE(blocks[0].owner, 0);
    EXPECT_EQ(blocks[0].segment + blocks[0].paragraphs + 1, psp);
    EXPECT_EQ(blocks[1].segment, psp);
    EXPECT_EQ(blocks[1].owner, psp);
    EXPECT_EQ(blocks[1].paragraphs, paragraphs);
    EXPECT_EQ(platform::far_read16(platform::FarPtr{psp, 2}), psp + paragraphs);
  }
  EXPECT_EQ(0x0195 + machine::default_free_paragraphs, 0x9FFF);
}

TEST(Arena, ShrinkThenAllocateFirstFitFreeAndJoin) {
  TestMachine pc(with_free(0x6000));
  const uint16_t psp = own_block();
  ASSERT_TRUE(resize_memory(psp, 0x2000).ok);
  uint16_t buffers[3];
  for (uint16_t& segment : buffers) {
    const auto answer = allocate_memory(0x1000);
    ASSERT_TRUE(answer.ok);
    segment = answer.value;
  }
  // Each block follows the previous one and its control block.
  EXPECT_EQ(buffers[0], psp + 0x2000 + 1);
  EXPECT_EQ(buffers[1], buffers[0] + 0x1000 + 1);
  EXPECT_EQ(buffers[2], buffers[1] + 0x1000 + 1);

  // What is left: 0x6000 - 0x2000 - 3 x 0x1001 - 1 control block.
  const uint16_t rest = 0x6000 - 0x2000 - 3 * 0x1001 - 1;
  auto too_big = allocate_memory(rest + 1);
  EXPECT_FALSE(too_big.ok);
  EXPECT_EQ(too_big.value, 8);
  EXPECT_EQ(too_big.largest_paragraphs, rest);

  // First fit: a freed middle block is reused, split for a smaller request.
  ASSERT_TRUE(free_memory(buffers[1]).ok);
  const auto small = allocate_memory(0x0100);
  ASSERT_TRUE(small.ok);
  EXPECT_EQ(small.value, buffers[1]);
  // Neighbouring free blocks join: after freeing the small one and the first
  // buffer, one request spans both buffers and the control block between.
  ASSERT_TRUE(free_memory(small.value).ok);
  ASSERT_TRUE(free_memory(buffers[0]).ok);
  const auto joined = allocate_memory(0x2001);
  ASSERT_TRUE(joined.ok);
  EXPECT_EQ(joined.value, buffers[0]);
}

TEST(Arena, ResizeGrowsIntoFreeSpaceOnlyUpToTheNextOwnedBlock) {
  TestMachine pc(with_free(0x6000));
  ASSERT_TRUE(resize_memory(own_block(), 0x1000).ok);
  const auto a = allocate_memory(0x0800);
  const auto b = allocate_memory(0x0800);
  ASSERT_TRUE(a.ok && b.ok);
  ASSERT_TRUE(resize_memory(a.value, 0x0400).ok);  // frees 0x3FF after it
  const auto grow = resize_memory(a.value, 0x0900);
  EXPECT_FALSE(grow.ok);
  EXPECT_EQ(grow.value, 8);
  EXPECT_EQ(grow.largest_paragraphs, 0x0800);
  EXPECT_TRUE(resize_memory(a.value, 0x0800).ok);  // back to the full gap
  EXPECT_TRUE(resize_memory(b.value, 0x0900).ok);  // b has the tail after it
}

TEST(Arena, BadSegmentsAndADestroyedArena) {
  TestMachine pc;
  const uint16_t psp = own_block();
  EXPECT_EQ(free_memory(psp + 1).value, 9);
  EXPECT_FALSE(free_memory(0x0040).ok);
  EXPECT_EQ(resize_memory(psp + 5, 0x10).value, 9);

  // The program writes over its own block's control block.
  pc->memory()[(psp - 1) * 16u] = 0x00;
  const auto allocation = allocate_memory(0x10);
  EXPECT_FALSE(allocation.ok);
  EXPECT_EQ(allocation.value, 7);
  EXPECT_EQ(resize_memory(psp, 0x10).value, 7);
  EXPECT_EQ(free_memory(psp).value, 7);
}

TEST(Arena, AllocationsBelongToTheProgram) {
  TestMachine pc(with_free(0x6000));
  ASSERT_TRUE(resize_memory(own_block(), 0x2000).ok);
  const auto block = allocate_memory(0x1000);
  ASSERT_TRUE(block.ok);
  bool found = false;
  for (const machine::ArenaBlock& b : pc->arena()) {
    if (b.segment == block.value) {
      found = true;
      EXPECT_EQ(b.owner, own_block());
      EXPECT_EQ(b.paragraphs, 0x1000);
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
