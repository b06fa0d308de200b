// The hosted build's binding of the platform calls to an emulated PC: the
// Machine installed for the current scope, which every call of
// platform/hosted/*.cpp reaches, and whose address space the far calls of
// far_ptr.h read and write. Hosts and tests include this; the system code does
// not (a DOS build has no machine to install).
#pragma once

#include <cstdint>

namespace machine {

class Machine;

// Installs a machine as the current one for its scope (the previous one comes
// back at the end of it). The machine outlives its installer.
class Installer {
 public:
  explicit Installer(Machine& machine);
  ~Installer();
  Installer(const Installer&) = delete;
  Installer& operator=(const Installer&) = delete;

 private:
  Machine* previous_;
  uint8_t* previous_memory_;
};

namespace detail {
extern Machine* installed;
[[noreturn]] void no_machine_installed();
}  // namespace detail

// The installed machine; aborts with a message when there is none. Inline:
// every port access of the program comes through here.
inline Machine& current() {
  if (detail::installed == nullptr) detail::no_machine_installed();
  return *detail::installed;
}

}  // namespace machine
