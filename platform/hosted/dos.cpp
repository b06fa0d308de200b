/*
 * Hands each DOS call to the installed machine's services and returns their result unchanged. No
 * state is kept here: the machine is looked up afresh on every call, so a handle or segment
 * obtained from one machine has to be used while that machine is installed.
 */
#include "platform/dos.h"

#include "platform/installed_machine.h"
#include "platform/machine/dos_services.h"
#include "platform/machine/machine.h"

namespace platform::dos {

void print(const char* text) { machine::current().dos().print(text); }

Result open_file(const char* name, uint8_t access) {
  return machine::current().dos().open_file(name, access);
}
// The destination is a segment:offset address, whereas read_file_near takes an ordinary host
// pointer.
Result read_file(uint16_t handle, uint16_t count, FarPtr destination) {
  return machine::current().dos().read_file(handle, count, destination);
}
Result read_file_near(uint16_t handle, uint16_t count, void* destination) {
  return machine::current().dos().read_file_near(handle, count, destination);
}
SeekResult seek_file(uint16_t handle, uint8_t origin, uint32_t offset) {
  return machine::current().dos().seek_file(handle, origin, offset);
}
Result close_file(uint16_t handle) {
  return machine::current().dos().close_file(handle);
}

// Sizes are in paragraphs of 16 bytes, so 0x1000 asks for 64 KB.
MemoryResult allocate_memory(uint16_t paragraphs) {
  return machine::current().dos().allocate_memory(paragraphs);
}
Result free_memory(uint16_t segment) {
  return machine::current().dos().free_memory(segment);
}
MemoryResult resize_memory(uint16_t segment, uint16_t paragraphs) {
  return machine::current().dos().resize_memory(segment, paragraphs);
}
uint16_t own_block() { return machine::current().dos().own_block(); }

void terminate(uint8_t exit_code) {
  machine::current().dos().terminate(exit_code);
}

}  // namespace platform::dos
