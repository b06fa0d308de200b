// Start-up, its checks and shutdown, on machines set up for each case.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/display.h"
#include "display/navigation.h"
#include "frame/frame.h"
#include "frame/system_checks.h"
#include "platform/dos.h"
#include "platform/ports.h"
#include "tests/support/program_state.h"
#include "tests/support/test_machine.h"

namespace {

const std::string banner = "\n\n\rBrenvolt house startup ...\n\n\r";
const std::string success = "Everything is OK !\n\r";
const std::string greeting =
    "\n\rZobaczcie zrobiem wyswietlanie tekstu jak koder z Mirrowax'a\n\r\n\r"
    "GUS support special for Pellimor/ZVX\n\r";
// The 0x9C byte is a char of its own because a hex escape takes every hex digit after it: written
// inline, it would swallow the "a" of "aw".
const std::string farewell =
    std::string("Remember, BRENVOLT rules !!!\n\r15-04-1995 Wroc") + '\x9C' + "aw\n\r";
const std::string err001 = "ERR001: No mouse driver detected !\n\r";
const std::string err002 = "ERR002: No VGA card detected !\n\r";
const std::string err003 = "ERR003: No 386 processor or higher detected !\n\r";
const std::string err004 = "ERR004: Your system is already in V86 mode !\n\r";
const std::string err005 = "ERR005: Not enough memory to run this program !\n\r";

// One broken machine and what start-up must say about it. `messages` holds what follows the
// banner, and `errors` the bits expected in check_errors: 0x01 mouse, 0x02 VGA, 0x04 processor,
// 0x10 memory.
struct FailingSetUp {
  const char* name;
  machine::MachineConfig config;
  std::string messages;
  uint16_t errors;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of a dump of its bytes.
void PrintTo(const FailingSetUp& set_up, std::ostream* os) { *os << set_up.name; }

// Changes a default machine, so a case names only what differs. The parameter is a plain function
// pointer, which the lambdas below convert to only while they capture nothing.
machine::MachineConfig with(void (*change)(machine::MachineConfig&)) {
  machine::MachineConfig c;
  change(c);
  return c;
}

// The table copies the message strings, so it must stay below them: globals in one file are built
// in order. 0x5FFF is one paragraph short of the 0x6000 that the passing test accepts.
const FailingSetUp failing_set_ups[] = {
    {"no mouse", with([](auto& c) { c.mouse_present = false; }), err001, 0x01},
    {"no VGA", with([](auto& c) { c.vga_present = false; }), err002, 0x02},
    {"an 80286", with([](auto& c) { c.cpu = machine::CpuModel::i80286; }), err003, 0x04},
    {"an 8086", with([](auto& c) { c.cpu = machine::CpuModel::i8086; }), err003, 0x04},
    {"0x5FFF paragraphs", with([](auto& c) { c.free_paragraphs = 0x5FFF; }), err005, 0x10},
    {"no mouse and too little memory", with([](auto& c) {
       c.mouse_present = false;
       c.free_paragraphs = 0x5FFF;
     }),
     err001 + err005, 0x11},
    {"everything missing", with([](auto& c) {
       // Four failures add up: 0x01 + 0x02 + 0x04 + 0x10 = 0x17, with the messages in that same
       // order.
       c.mouse_present = false;
       c.vga_present = false;
       c.cpu = machine::CpuModel::i8086;
       c.free_paragraphs = 0x100;
     }),
     err001 + err002 + err003 + err005, 0x17},
};

class FailedCheckTest : public ::testing::TestWithParam<FailingSetUp> {};

TEST_P(FailedCheckTest, EndsWith255HavingChangedNothing) {
  // check_state outlives a test, so errors from an earlier case in this process have to go first.
  test_support::reset_program_state();
  const FailingSetUp& c = GetParam();
  test_support::TestMachine pc(c.config);
  const auto arena_before = pc->arena();
  const uint8_t mode_before = pc->video_mode();
  EXPECT_EQ(pc.run(frame::start_up), uint8_t{255});
  EXPECT_EQ(pc.console(), banner + c.messages);
  EXPECT_EQ(frame::check_state.check_errors, c.errors);
  EXPECT_EQ(pc->video_mode(), mode_before);
  EXPECT_TRUE(pc.writes_to(0x21).empty());
  EXPECT_EQ(pc->timer_interrupts(), 0u);
  const auto arena_after = pc->arena();
  // Stops here on a mismatch, since the loop indexes both lists up to this one's size.
  ASSERT_EQ(arena_after.size(), arena_before.size());
  for (size_t i = 0; i < arena_after.size(); ++i) {
    EXPECT_EQ(arena_after[i].segment, arena_before[i].segment);
    EXPECT_EQ(arena_after[i].paragraphs, arena_before[i].paragraphs);
    EXPECT_EQ(arena_after[i].owner, arena_before[i].owner);
  }
  // The only DOS calls are the prints, the memory query and the exit.
  for (const auto& call : pc.services()) {
    if (call.interrupt != 0x21) continue;
    // DOS takes the function number in AH, the high byte of AX. 0x4A with BX = 0xFFFF asks for
    // more than can exist, so it only reports the largest size possible.
    const uint8_t function = static_cast<uint8_t>(call.ax >> 8);
    EXPECT_TRUE(function == 0x09 || function == 0x4C || (function == 0x4A && call.bx == 0xFFFF))
        << "DOS function " << std::hex << int(function);
  }
}

INSTANTIATE_TEST_SUITE_P(SetUps, FailedCheckTest, ::testing::ValuesIn(failing_set_ups),
                         [](const auto& param_info) {
                           // Test names may hold only letters, digits and underscores, so "no
                           // mouse" becomes no_mouse. The cast keeps isalnum defined for negative
                           // chars.
                           std::string n = param_info.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(StartUp, PassingChecksPrintTheBannerSuccessAndGreetingBeforeMode13h) {
  for (const uint16_t paragraphs : {uint16_t{0x6000}, machine::default_free_paragraphs}) {
    test_support::reset_program_state();
    machine::MachineConfig config;
    config.free_paragraphs = paragraphs;
    config.v86 = true;  // the real-mode test is not enabled at start-up
    test_support::TestMachine pc(config);
    pc.switch_off_at_frame(20);
    // Start-up does not come back by itself here; the power-off at frame 20 ends the run, which
    // leaves no exit code.
    EXPECT_FALSE(pc.run(frame::start_up).has_value());
    EXPECT_EQ(pc.console(), banner + success + greeting);
    EXPECT_EQ(pc->video_mode(), 0x13);
    EXPECT_EQ(pc->pic_mask(), 0x02);
    // Mode 13h is set only after the greeting is out.
    bool greeted = false, mode_set = false;
    for (const auto& call : pc.services()) {
      if (call.interrupt == 0x21 && (call.ax >> 8) == 0x09) greeted = true;
      if (call.interrupt == 0x10 && call.ax == 0x0013) {
        EXPECT_TRUE(greeted);
        mode_set = true;
      }
    }
    // Without this the order check above would pass when mode 13h was never asked for.
    EXPECT_TRUE(mode_set);
  }
}

// Calls run_system_checks directly, so the flags can be chosen freely. A set bit turns its test
// on, and the same bit comes back in check_errors on failure. The third case expects 0 right after
// the second left 0x08, so old errors must not carry over.
TEST(StartUp, ChecksFollowTheirFlags) {
  struct Case {
    uint8_t flags;
    bool v86;
    std::string output;
    uint16_t errors;
  };
  const Case cases[] = {
      {0x00, true, banner + success, 0},
      {0x08, true, banner + err004, 0x08},
      {0x08, false, banner + success, 0},
      // Start-up's mask: the mouse test runs, the real-mode test does not.
      {0x17, true, banner + err001, 0x01},
  };
  for (const Case& c : cases) {
    machine::MachineConfig config;
    config.v86 = c.v86;
    config.mouse_present = false;  // only seen when bit 0 is set
    test_support::TestMachine pc(config);
    frame::check_state.check_flags = c.flags;
    frame::check_state.required_paragraphs = 0x6000;
    frame::run_system_checks();
    EXPECT_EQ(pc.console(), c.output) << int(c.flags);
    EXPECT_EQ(frame::check_state.check_errors, c.errors);
  }
}

TEST(ShutDown, RightButtonOnTheContentsRunsTheShutdownInOrder) {
  test_support::reset_program_state();
  test_support::TestMachine pc;
  pc.machine().port_out8(0x21, 0xB8);  // whatever the mask was before
  pc.on_frame([&](uint64_t frame) {
    if (frame == 30) pc->set_mouse_buttons(2);
  });
  std::vector<uint16_t> buffers;
  EXPECT_EQ(pc.run(frame::start_up), uint8_t{0});
  const std::string& out = pc.console();
  ASSERT_GE(out.size(), farewell.size());
  EXPECT_EQ(out.substr(out.size() - farewell.size()), farewell);
  EXPECT_EQ(out, banner + success + greeting + farewell);
  EXPECT_EQ(pc->video_mode(), 0x03);
  // Every interrupt line is open at the end; the 0xB8 set above is not put back.
  EXPECT_EQ(pc->pic_mask(), 0x00);
  // The timer's full count, which the chip takes as a divisor of 0: the usual 18.2 ticks a second.
  EXPECT_EQ(pc->pit_divisor(), 65536u);
  EXPECT_EQ(pc->open_files(), 0);

  // The three buffers: allocated in order, freed in the same order, after
  // mode 3 and the mask; the farewell last.
  std::vector<uint16_t> allocated, freed;
  // mode3 and farewell_print end up with the last match, first_free with the first, so the
  // comparisons below also rule out a free before the final switch to mode 3.
  size_t mode3 = 0, farewell_print = 0, first_free = 0;
  const auto& calls = pc.services();
  for (size_t i = 0; i < calls.size(); ++i) {
    const auto& call = calls[i];
    if (call.interrupt == 0x10 && call.ax == 0x0003) mode3 = i;
    // 0x1000 paragraphs are 64 KiB, a full segment. Only the number of requests matters, so a 0 is
    // stored for each.
    if (call.interrupt == 0x21 && (call.ax >> 8) == 0x48 && call.bx == 0x1000)
      allocated.push_back(0);
    if (call.interrupt == 0x21 && (call.ax >> 8) == 0x49) {
      if (first_free == 0) first_free = i;
      freed.push_back(call.segment);
    }
    if (call.interrupt == 0x21 && (call.ax >> 8) == 0x09) farewell_print = i;
  }
  EXPECT_EQ(allocated.size(), 3u);
  ASSERT_GE(freed.size(), 3u);
  const std::vector<uint16_t> last_three(freed.end() - 3, freed.end());
  EXPECT_EQ(last_three, (std::vector<uint16_t>{display::screen_buffers.compose_buffer,
                                               display::screen_buffers.text_buffer,
                                               display::screen_buffers.background_buffer}));
  EXPECT_LT(mode3, first_free);
  EXPECT_LT(first_free, farewell_print);
  // Only the program's own block is left.
  const uint16_t psp = platform::dos::own_block();
  int program_blocks = 0;
  // DOS marks a block with its owner's PSP segment; each match adds 1, so a leaked block would
  // make the count 2 or more.
  for (const auto& block : pc->arena()) program_blocks += block.owner == psp;
  EXPECT_EQ(program_blocks, 1);
}

}  // namespace
