/*
 * Keeps the current machine and the base of its memory as a pair, switched together so that
 * service calls and far calls reach the same machine.
 */
#include "platform/installed_machine.h"

#include <cstdio>
#include <cstdlib>

#include "platform/far_ptr.h"
#include "platform/machine/machine.h"

namespace machine {

namespace detail {
Machine* installed = nullptr;

void no_machine_installed() {
  std::fputs("machine: no machine is installed\n", stderr);
  std::abort();
}
}  // namespace detail

Installer::Installer(Machine& machine)
    : previous_(detail::installed),
      previous_memory_(platform::hosted_address_space) {
  detail::installed = &machine;
  platform::hosted_address_space = machine.memory().data();
}

// Puts back what the constructor saved, so nested installers must end in reverse order.
Installer::~Installer() {
  detail::installed = previous_;
  platform::hosted_address_space = previous_memory_;
}

}  // namespace machine
