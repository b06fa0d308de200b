// The processor models as the start-up checks see them.
#include <gtest/gtest.h>

#include "platform/cpu.h"
#include "tests/support/test_machine.h"

namespace {

using machine::CpuModel;
using test_support::TestMachine;

machine::MachineConfig with_cpu(CpuModel cpu, bool v86 = false) {
  machine::MachineConfig config;
  config.cpu = cpu;
  config.v86 = v86;
  return config;
}

struct FlagsCase {
  CpuModel cpu;
  uint16_t loaded;
  uint16_t read;
};

class Flags : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(Flags, HighNibbleAsTheModelShowsIt) {
  // The machine has to exist before the flags are touched, since write_flags and read_flags take
  // no machine argument and act on the model chosen here.
  TestMachine pc(with_cpu(GetParam().cpu));
  platform::write_flags(GetParam().loaded);
  EXPECT_EQ(platform::read_flags(), GetParam().read);
  platform::write_flags(0x0202);  // interrupts back on
}

// Each case gives the word loaded and the word read back. On the 8086, 0x00FF loses bits 3 and 5
// (0xFF becomes 0xD7) and gains the high nibble, giving 0xF0D7. On the 80286, 0x0FD5 only gains
// bit 1, giving 0x0FD7.
INSTANTIATE_TEST_SUITE_P(Models, Flags,
                         ::testing::Values(
                             // Bit 1 reads 1, bits 3 and 5 read 0 on every model.
                             FlagsCase{CpuModel::i8086, 0x00FF, 0xF0D7},
                             FlagsCase{CpuModel::i8086, 0xF0D5, 0xF0D7},
                             FlagsCase{CpuModel::i80286, 0xF000, 0x0002},
                             FlagsCase{CpuModel::i80286, 0x0FD5, 0x0FD7},
                             FlagsCase{CpuModel::i80386, 0xF000, 0x7002},  // bit 15 reads 0
                             FlagsCase{CpuModel::i80386, 0x30C1, 0x30C3}));

// The processor test as the start-up checks run it, on each model.
bool is_386(CpuModel cpu) {
  TestMachine pc(with_cpu(cpu));
  const uint16_t saved = platform::read_flags();
  // Tries to clear the top four bits. An 8086 still reads them as F, which sets always_set.
  platform::write_flags(saved & 0x00FF);
  const bool always_set = (platform::read_flags() & 0xF000) == 0xF000;
  // Tries to set the same four bits. An 80286 reads them as 0, which sets never_set, while a 386
  // reads 7 and so passes both probes.
  platform::write_flags((saved & 0x00FF) | 0xF000);
  const bool never_set = (platform::read_flags() & 0xF000) == 0;
  platform::write_flags(saved);
  // Both probes masked with 0x00FF and so cleared the interrupt flag, bit 9. This confirms that
  // restoring the saved word turned it on again.
  EXPECT_EQ(platform::read_flags() & 0x0200, 0x0200);
  return !always_set && !never_set;
}

TEST(Flags, OnlyThe386PassesTheProcessorTest) {
  EXPECT_FALSE(is_386(CpuModel::i8086));
  EXPECT_FALSE(is_386(CpuModel::i80286));
  EXPECT_TRUE(is_386(CpuModel::i80386));
}

TEST(MachineStatusWord, ProtectionEnableOnlyInV86) {
  struct Case {
    CpuModel cpu;
    bool v86;
    uint16_t msw;
  };
  // Bit 0 is protection enable: the two 386 rows differ in that bit alone, 0x0010 against 0x0011.
  for (const Case c : {Case{CpuModel::i80386, false, 0x0010}, Case{CpuModel::i80386, true, 0x0011},
                       Case{CpuModel::i80286, false, 0xFFF0}}) {
    TestMachine pc(with_cpu(c.cpu, c.v86));
    EXPECT_EQ(platform::store_machine_status_word(), c.msw);
  }
}

}  // namespace
