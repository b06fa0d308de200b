// The timer interrupt from PIT to handler: divisor to interrupt counts, the
// BIOS handler, the PIC's mask and end of interrupt, CLI/STI as the lock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/cpu.h"
#include "platform/interrupts.h"
#include "platform/ports.h"
#include "tests/support/test_machine.h"

namespace {

using test_support::TestMachine;

// Command 0x36 makes channel 0 expect the low byte first, then the high byte, so the three writes
// must keep this order. Divisor 1193 is 0x04A9 and goes out as 0xA9, 0x04. A divisor of 0 counts
// as 65,536.
void program_pit(uint16_t divisor) {
  platform::port_out8(0x43, 0x36);
  platform::port_out8(0x40, static_cast<uint8_t>(divisor));
  platform::port_out8(0x40, static_cast<uint8_t>(divisor >> 8));
}

// Handlers are plain functions without captures, so what they count and how they behave has to
// live outside the tests.
int handler_calls = 0;
bool handler_acknowledges = true;
void counting_handler() {
  ++handler_calls;
  // Without this end of interrupt the line stays in service and later timer requests are held
  // back.
  if (handler_acknowledges) platform::port_out8(0x20, 0x20);
}

// The two globals outlive a test, so each test of this fixture starts from zero calls and an
// acknowledging handler.
struct HandlerFixture : ::testing::Test {
  void SetUp() override {
    handler_calls = 0;
    handler_acknowledges = true;
  }
};

struct DivisorCase {
  uint16_t divisor;
  uint32_t ms;
  uint64_t interrupts;
};

// interrupts = floor(ms x 1,193,182 / (divisor x 1000)), exactly.
class PitRate : public ::testing::TestWithParam<DivisorCase> {};

// For divisor 1193 and 6,594 ms the quotient is 6,595.006, so the fraction built up over the run
// yields one interrupt more than the milliseconds.
TEST_P(PitRate, DivisorGivesIntegerInterruptCounts) {
  TestMachine pc;
  program_pit(GetParam().divisor);
  pc.advance_ms(GetParam().ms);
  EXPECT_EQ(pc->timer_interrupts(), GetParam().interrupts);
}

INSTANTIATE_TEST_SUITE_P(Divisors, PitRate,
                         ::testing::Values(DivisorCase{1193, 1000, 1000},  // 1,000.15 a second
                                           DivisorCase{1193, 6594, 6595},  // the extra one
                                           DivisorCase{0, 10000, 182},     // 65,536: 18.2 a second
                                           DivisorCase{0, 54, 0},          // first at 54.9 ms
                                           DivisorCase{0, 55, 1},
                                           DivisorCase{596, 10, 20}));  // two in a millisecond

TEST(BiosTimer, PowerOnRateAndTickCountWithMidnight) {
  TestMachine pc;
  EXPECT_EQ(pc->pit_divisor(), 65536u);
  pc.advance_ms(1000);
  EXPECT_EQ(pc->bios_ticks(), 18u);
  EXPECT_EQ(pc->timer_interrupts(), 18u);
  // Each tick ends with an end of interrupt.
  EXPECT_EQ(pc.writes_to(0x20).size(), 18u);

  auto memory = pc->memory();
  // The last tick count of a BIOS day. The loop below stores it low byte first, as AF 00 18 00.
  const uint32_t before_midnight = 0x1800AF;
  for (int i = 0; i < 4; ++i) {
    memory[0x46C + i] = static_cast<uint8_t>(before_midnight >> (8 * i));
  }
  // At 1,000 ms the PIT is 18.2 periods in and at 1,055 ms 19.2, so exactly one tick falls in this
  // step. It wraps the count to 0 and sets the midnight flag at 0x470.
  pc.advance_ms(55);
  EXPECT_EQ(pc->bios_ticks(), 0u);
  EXPECT_EQ(memory[0x470], 1);
}

TEST_F(HandlerFixture, InstalledHandlerRunsThroughVectorAndChains) {
  TestMachine pc;
  const platform::FarPtr bios = platform::read_vector(8);
  EXPECT_EQ(bios, (platform::FarPtr{0xF000, 0xFEA5}));
  // Static, because a lambda without captures can still reach it; assigned separately so that a
  // repeated run starts afresh.
  static platform::FarPtr previous;
  previous = bios;
  static int chained = 0;
  chained = 0;
  // The handler takes over the 1 kHz rate and passes on every 55th interrupt. 55 x 1,193 is 65,615
  // PIT counts, close to the 65,536 of a BIOS tick, so the BIOS clock keeps roughly its old pace.
  platform::write_vector(8, platform::handler_address([] {
                           ++handler_calls;
                           platform::port_out8(0x20, 0x20);
                           if (handler_calls % 55 == 0) {
                             ++chained;
                             platform::chain_interrupt(previous);
                           }
                         }));
  program_pit(1193);
  pc.advance_ms(110);
  EXPECT_EQ(handler_calls, 110);
  // Calls 55 and 110 chain, and the BIOS tick count moves only on those two.
  EXPECT_EQ(chained, 2);
  EXPECT_EQ(pc->bios_ticks(), 2u);
}

// Two requests for one function must give equal far pointers, so a vector that was read back can
// be compared with a handler.
TEST_F(HandlerFixture, SameHandlerSameAddress) {
  TestMachine pc;
  EXPECT_EQ(platform::handler_address(counting_handler),
            platform::handler_address(counting_handler));
}

TEST_F(HandlerFixture, MaskedLineWaitsAndUnmaskingDelivers) {
  TestMachine pc;
  platform::write_vector(8, platform::handler_address(counting_handler));
  program_pit(1193);
  // Bit 0 of the mask register is the timer's line.
  platform::port_out8(0x21, 0x01);
  pc.advance_ms(10);
  EXPECT_EQ(handler_calls, 0);
  EXPECT_EQ(pc->pic_requests() & 1, 1);  // latched, only one
  // Delivery happens inside this port write: no machine time passes before the check. The ten
  // periods left a single request bit, hence one call.
  platform::port_out8(0x21, 0x00);
  EXPECT_EQ(handler_calls, 1);
}

TEST_F(HandlerFixture, NoEndOfInterruptBlocksTheLine) {
  TestMachine pc;
  handler_acknowledges = false;
  platform::write_vector(8, platform::handler_address(counting_handler));
  program_pit(1193);
  pc.advance_ms(10);
  EXPECT_EQ(handler_calls, 1);
  // Bit 0 is still in service from the first call, so the later periods could only latch one
  // request.
  EXPECT_EQ(pc->pic_in_service(), 1);
  platform::port_out8(0x20, 0x20);  // the pending request comes in now
  EXPECT_EQ(handler_calls, 2);
}

TEST_F(HandlerFixture, KeyboardMaskedReachesNothing) {
  TestMachine pc;
  // Bit 1 of the mask is the keyboard's line.
  platform::port_out8(0x21, 0x02);
  pc->press_key(0x1E);
  EXPECT_EQ(pc->keys_received(), 0u);
  // The request stays latched and comes in once the line is unmasked.
  platform::port_out8(0x21, 0xB8);
  // 0xB8 has bit 1 clear, which lets the waiting key in without another press.
  EXPECT_EQ(pc->keys_received(), 1u);
  pc->press_key(0x30);
  EXPECT_EQ(pc->keys_received(), 2u);
}

// The same with the bus lock and on a machine driven from one thread, which
// takes no lock; each program ends with interrupts disabled.
TEST_F(HandlerFixture, InterruptsDisabledDelayUntilEnabled) {
  for (const bool single_threaded : {false, true}) {
    SCOPED_TRACE(single_threaded ? "single-threaded" : "locked");
    // SetUp runs once for the whole test, so the second round needs its own reset.
    handler_calls = 0;
    machine::MachineConfig config;
    config.single_threaded = single_threaded;
    TestMachine pc(config);
    platform::write_vector(8, platform::handler_address(counting_handler));
    program_pit(1193);
    platform::disable_interrupts();
    pc.advance_ms(5);
    // Five periods have passed, but they merge into one request, which enable_interrupts delivers
    // before it returns.
    EXPECT_EQ(handler_calls, 0);
    platform::enable_interrupts();
    EXPECT_EQ(handler_calls, 1);
    // Loading the flags with IF clear and set does the same.
    platform::write_flags(platform::read_flags() & ~0x0200);
    // 0x0200 is bit 9 of the flags, IF.
    EXPECT_EQ(platform::read_flags() & 0x0200, 0);
    pc.advance_ms(5);
    EXPECT_EQ(handler_calls, 1);
    platform::write_flags(platform::read_flags() | 0x0200);
    EXPECT_EQ(handler_calls, 2);
    // The machine is torn down in this state in both rounds.
    platform::disable_interrupts();
  }
}

// Entry clears IF, and enabling inside the handler shows in the flags it reads back. After the
// return the program finds IF set again.
TEST_F(HandlerFixture, HandlerEntersWithInterruptsDisabledAndItsStiOnlyRecords) {
  TestMachine pc;
  static std::vector<uint16_t> seen;
  seen.clear();
  platform::write_vector(8, platform::handler_address([] {
                           seen.push_back(platform::read_flags() & 0x0200);
                           platform::port_out8(0x20, 0x20);
                           platform::enable_interrupts();
                           seen.push_back(platform::read_flags() & 0x0200);
                         }));
  program_pit(1193);
  pc.advance_ms(1);
  // One millisecond holds one interrupt, which records two values. The assertion stops the test
  // before the indexing if the handler did not run.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], 0);
  EXPECT_EQ(seen[1], 0x0200);
  EXPECT_EQ(platform::read_flags() & 0x0200, 0x0200);
}

TEST(PortTrace, RecordsAccessesWithTimerCount) {
  TestMachine pc;
  program_pit(1193);
  pc.advance_ms(3);
  platform::port_out16(0x3C8, 0x0105);
  // Three writes program the PIT and one is the word write. The trace may hold more, since the end
  // of interrupt writes of the BIOS handler are recorded too.
  ASSERT_GE(pc.ports().size(), 4u);
  const machine::PortAccess& last = pc.ports().back();
  EXPECT_TRUE(last.output);
  EXPECT_EQ(last.port, 0x3C8);
  EXPECT_EQ(last.value, 0x0105);
  // A word write is one entry of width 16, not two byte entries.
  EXPECT_EQ(last.width, 16);
  EXPECT_EQ(last.timer_interrupts, 3u);
}

}  // namespace
