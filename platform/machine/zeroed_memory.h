// Large zeroed blocks (the address space, the card's DRAM) straight from the
// system allocator: calloc takes fresh pages that are zero already, so a
// page the run never touches is never faulted in. A short headless run
// touches a tenth of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace machine {

struct FreeBytes {
  void operator()(uint8_t* bytes) const { std::free(bytes); }
};
using ZeroedBytes = std::unique_ptr<uint8_t[], FreeBytes>;

inline ZeroedBytes allocate_zeroed(std::size_t size) {
  auto* bytes = static_cast<uint8_t*>(std::calloc(size, 1));
  if (bytes == nullptr) throw std::bad_alloc();
  return ZeroedBytes(bytes);
}

}  // namespace machine
