/*
 * Ties an emulated machine's callbacks to one test: output, port accesses and service calls are
 * appended to records, and each retrace goes to the test's hook. The callbacks hold this object's
 * address, so it must stay where it was built.
 */
#include "tests/support/test_machine.h"

namespace test_support {

TestMachine::TestMachine(const machine::MachineConfig& config)
    : machine_(config), installer_(machine_) {
  machine_.set_console_sink([this](const uint8_t* bytes, std::size_t count) {
    console_.append(reinterpret_cast<const char*>(bytes), count);
  });
  machine_.set_port_observer([this](const machine::PortAccess& access) {
    if (record_ports_) ports_.push_back(access);
  });
  machine_.set_service_observer(
      [this](const machine::ServiceCall& call) { services_.push_back(call); });
  machine_.set_frame_hook([this](uint64_t frame) {
    if (frame_hook_) frame_hook_(frame);
    // The hook has already run, so with a limit of 5 it still sees retrace 5.
    if (switch_off_frame_ != 0 && frame >= switch_off_frame_) {
      machine_.switch_off();
    }
  });
}

TestMachine::~TestMachine() = default;

std::optional<uint8_t> TestMachine::run(const std::function<void()>& program) {
  // Only the machine's two ways of stopping are caught; another exception reaches the test.
  try {
    program();
  } catch (const machine::ProgramExit& exit) {
    return exit.code;
  } catch (const machine::SwitchedOff&) {
  }
  return std::nullopt;
}

void TestMachine::switch_off_at_frame(uint64_t frame) { switch_off_frame_ = frame; }

void TestMachine::on_frame(std::function<void(uint64_t frame)> hook) {
  frame_hook_ = std::move(hook);
}

std::vector<uint16_t> TestMachine::writes_to(uint16_t port) const {
  std::vector<uint16_t> values;
  for (const machine::PortAccess& access : ports_) {
    if (access.output && access.port == port) values.push_back(access.value);
  }
  return values;
}

// The hook, the switch-off frame and the recording choice survive.
void TestMachine::clear_records() {
  console_.clear();
  ports_.clear();
  services_.clear();
}

}  // namespace test_support
