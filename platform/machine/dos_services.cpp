/*
 * Turns the program's DOS calls into work for the console, the file table and the memory arena
 * held in the machine state. Each call that stands for an INT 21h function first reports the
 * registers that function would receive, so even a call that then fails has been reported. The
 * answers of the file table pass through unchanged, while those of the arena are repacked into the
 * platform's result types.
 */
#include "platform/machine/dos_services.h"

#include "platform/machine/exits.h"
#include "platform/machine/far_check.h"
#include "platform/machine/machine_state.h"

namespace machine {

DosServices& Machine::dos() { return state_->dos; }

void DosServices::print(const char* text) {
  s_.report_service({0, 0x21, 0x0900, 0, 0, 0, 0});
  // DS is one segment: a text without its '$' ends there.
  std::size_t length = 0;
  while (length < 0x10000 && text[length] != '$') ++length;
  // The '$' is not part of the length passed on. Without a console the text is dropped, but the
  // call has been reported.
  if (s_.console) {
    s_.console(reinterpret_cast<const uint8_t*>(text), length);
  }
}

platform::dos::Result DosServices::open_file(const char* name, uint8_t access) {
  s_.report_service(
      {0, 0x21, static_cast<uint16_t>(0x3D00 | access), 0, 0, 0, 0});
  return s_.files.open(name, access);
}

platform::dos::Result DosServices::read_file(uint16_t handle, uint16_t count,
                                             platform::FarPtr destination) {
  s_.report_service({0, 0x21, 0x3F00, handle, count, destination.offset,
                     destination.segment});
  // The check comes before the read because the file code sees only a host pointer and cannot tell
  // where the segment ends.
  check_in_segment(destination, count, "DOS read destination");
  return s_.files.read(handle, count,
                       s_.memory.get() + platform::linear_address(destination));
}

platform::dos::Result DosServices::read_file_near(uint16_t handle,
                                                  uint16_t count,
                                                  void* destination) {
  // A host pointer has no segment and offset to report, so both are given as 0.
  s_.report_service({0, 0x21, 0x3F00, handle, count, 0, 0});
  return s_.files.read(handle, count, static_cast<uint8_t*>(destination));
}

platform::dos::SeekResult DosServices::seek_file(uint16_t handle,
                                                 uint8_t origin,
                                                 uint32_t offset) {
  // The offset is split as DOS takes it, high word in CX and low word in DX: 0x00012345 becomes 1
  // and 0x2345.
  s_.report_service({0, 0x21, static_cast<uint16_t>(0x4200 | origin), handle,
                     static_cast<uint16_t>(offset >> 16),
                     static_cast<uint16_t>(offset), 0});
  return s_.files.seek(handle, origin, offset);
}

platform::dos::Result DosServices::close_file(uint16_t handle) {
  s_.report_service({0, 0x21, 0x3E00, handle, 0, 0, 0});
  return s_.files.close(handle);
}

platform::dos::MemoryResult DosServices::allocate_memory(uint16_t paragraphs) {
  s_.report_service({0, 0x21, 0x4800, paragraphs, 0, 0, 0});
  // The block is owned by the program's PSP; an owner of 0 would mark it as free.
  const DosArena::Answer a =
      s_.arena.allocate(paragraphs, s_.arena.program_psp());
  return {a.ok, a.value, a.largest};
}

platform::dos::Result DosServices::free_memory(uint16_t segment) {
  s_.report_service({0, 0x21, 0x4900, 0, 0, 0, segment});
  const DosArena::Answer a = s_.arena.free(segment);
  return {a.ok, a.value};
}

platform::dos::MemoryResult DosServices::resize_memory(uint16_t segment,
                                                       uint16_t paragraphs) {
  s_.report_service({0, 0x21, 0x4A00, paragraphs, 0, 0, segment});
  const DosArena::Answer a = s_.arena.resize(segment, paragraphs);
  return {a.ok, a.value, a.largest};
}

uint16_t DosServices::own_block() const { return s_.arena.program_psp(); }

void DosServices::terminate(uint8_t exit_code) {
  s_.report_service(
      {0, 0x21, static_cast<uint16_t>(0x4C00 | exit_code), 0, 0, 0, 0});
  // Files are closed and the lock released before the throw, since nothing after it runs here.
  s_.files.close_all();
  s_.release_program_lock();
  throw ProgramExit{exit_code};
}

}  // namespace machine
