/*
 * Forwards each DOS service, arguments and result unchanged, to the machine object that
 * machine::current() returns at the time of the call. No state is kept here, so handles, segments
 * and errors are whatever that machine reports. The INT 21h bodies in platform/dos/dos.cpp define
 * the same functions, so a program can link only one of the two.
 */
#include "platform/dos.h"

#include "platform/machine/machine.h"

namespace platform::dos {

void print(const char* text) { machine::current().dos_print(text); }

Result open_file(const char* name, uint8_t access) {
  return machine::current().dos_open(name, access);
}
Result read_file(uint16_t handle, uint16_t count, FarPtr destination) {
  return machine::current().dos_read(handle, count, destination);
}
Result read_file_near(uint16_t handle, uint16_t count, void* destination) {
  return machine::current().dos_read_near(handle, count, destination);
}
SeekResult seek_file(uint16_t handle, uint8_t origin, uint32_t offset) {
  return machine::current().dos_seek(handle, origin, offset);
}
Result close_file(uint16_t handle) {
  return machine::current().dos_close(handle);
}

MemoryResult allocate_memory(uint16_t paragraphs) {
  return machine::current().dos_allocate(paragraphs);
}
Result free_memory(uint16_t segment) {
  return machine::current().dos_free(segment);
}
MemoryResult resize_memory(uint16_t segment, uint16_t paragraphs) {
  return machine::current().dos_resize(segment, paragraphs);
}
uint16_t own_block() { return machine::current().dos_own_block(); }

// Declared noreturn, so dos_terminate must not come back either.
void terminate(uint8_t exit_code) {
  machine::current().dos_terminate(exit_code);
}

}  // namespace platform::dos
