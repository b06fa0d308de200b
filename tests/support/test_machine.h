// A fresh emulated PC for one test: installed for the fixture's lifetime,
// with the console, the port traffic and the service calls recorded.
//
//   test_support::TestMachine pc;                 // or pc(config)
//   auto code = pc.run([] { frame::start_up(); }); // exit code, if it ended
//   EXPECT_EQ(pc.console(), "...");
//   pc.advance_ms(20);                            // 20 ms with interrupts
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/installed_machine.h"
#include "platform/machine/machine.h"

namespace test_support {

class TestMachine {
 public:
  explicit TestMachine(const machine::MachineConfig& config = {});
  ~TestMachine();
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  machine::Machine& machine() { return machine_; }
  machine::Machine* operator->() { return &machine_; }

  // Runs `program` as the program: its exit code when it ended through DOS
  // function 4Ch, nothing when it returned or the machine was switched off
  // (switched_off() tells which).
  std::optional<uint8_t> run(const std::function<void()>& program);
  bool switched_off() const { return machine_.switched_off(); }
  // Switch the machine off at retrace `frame` (counted from 1), so that a
  // program that never ends stops there.
  void switch_off_at_frame(uint64_t frame);
  // Called at every retrace start before the switch-off check.
  void on_frame(std::function<void(uint64_t frame)> hook);

  // Let machine time pass, with timer interrupts delivered.
  void advance_ms(uint32_t ms) { machine_.advance_ms(ms); }

  // The bytes printed on the DOS console, unchanged.
  const std::string& console() const { return console_; }
  // Every port access, in order.
  const std::vector<machine::PortAccess>& ports() const { return ports_; }
  // The values written to one port, in order.
  std::vector<uint16_t> writes_to(uint16_t port) const;
  // Every DOS, BIOS video and mouse driver call, in order.
  const std::vector<machine::ServiceCall>& services() const { return services_; }
  void clear_records();
  // Port accesses are recorded from the start; a long run can stop that.
  void record_ports(bool on) { record_ports_ = on; }

 private:
  machine::Machine machine_;
  machine::Installer installer_;
  std::string console_;
  std::vector<machine::PortAccess> ports_;
  std::vector<machine::ServiceCall> services_;
  std::function<void(uint64_t)> frame_hook_;
  uint64_t switch_off_frame_ = 0;  // 0: never
  bool record_ports_ = true;
};

}  // namespace test_support
