// DOS, INT 21h: the console, files and the memory arena, as the program calls
// them through platform/dos.h.
#pragma once

#include <cstdint>

#include "platform/dos.h"
#include "platform/far_ptr.h"
#include "platform/machine/machine.h"

namespace machine {

// Holds no data of its own beyond a reference to the machine state, which must outlive it. Copying
// is disabled, so there is no second object acting on the same files and arena.
class DosServices {
 public:
  explicit DosServices(Machine::State& state) : s_(state) {}
  DosServices(const DosServices&) = delete;
  DosServices& operator=(const DosServices&) = delete;

  void print(const char* text);
  platform::dos::Result open_file(const char* name, uint8_t access);
  // Takes an emulated far address, which is range-checked in debug builds; the near form below
  // takes a host pointer and leaves the bounds to its caller.
  platform::dos::Result read_file(uint16_t handle, uint16_t count,
                                  platform::FarPtr destination);
  platform::dos::Result read_file_near(uint16_t handle, uint16_t count,
                                       void* destination);
  platform::dos::SeekResult seek_file(uint16_t handle, uint8_t origin,
                                      uint32_t offset);
  platform::dos::Result close_file(uint16_t handle);
  platform::dos::MemoryResult allocate_memory(uint16_t paragraphs);
  platform::dos::Result free_memory(uint16_t segment);
  platform::dos::MemoryResult resize_memory(uint16_t segment,
                                            uint16_t paragraphs);
  uint16_t own_block() const;
  // Leaves by throwing ProgramExit, so it must not be called through a noexcept function.
  [[noreturn]] void terminate(uint8_t exit_code);

 private:
  Machine::State& s_;
};

}  // namespace machine
