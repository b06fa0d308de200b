// DOS services, INT 21h.
#include "platform/dos.h"

#include "platform/dos/dos_registers.h"

extern "C" uint16_t dos_psp_segment;

namespace platform::dos {

namespace {

using dos_call::carry_flag;
using dos_call::near_offset;
using dos_call::Registers;

// Works on a copy, so the caller's registers stay as they were and the answer is the returned set.
Registers call(Registers r) {
  dos_int21(&r);
  return r;
}

// AX is passed on either way: the carry flag decides whether it is a result or an error code.
Result result_of(const Registers& r) {
  return Result{(r.flags & carry_flag) == 0, r.ax};
}

// BX is copied whatever the carry says, but it is the largest possible size only after a failure.
MemoryResult memory_result_of(const Registers& r) {
  return MemoryResult{(r.flags & carry_flag) == 0, r.ax, r.bx};
}

}  // namespace

void print(const char* text) {
  Registers r;
  r.ax = 0x0900;
  r.dx = near_offset(text);
  call(r);
}

Result open_file(const char* name, uint8_t access) {
  Registers r;
  r.ax = static_cast<uint16_t>(0x3D00 | access);
  r.dx = near_offset(name);
  return result_of(call(r));
}

Result read_file(uint16_t handle, uint16_t count, FarPtr destination) {
  Registers r;
  r.ax = 0x3F00;
  r.bx = handle;
  r.cx = count;
  // A segment of 0 selects the program's own data segment in Registers, so this call cannot reach
  // real segment 0.
  r.ds = destination.segment;
  r.dx = destination.offset;
  return result_of(call(r));
}

Result read_file_near(uint16_t handle, uint16_t count, void* destination) {
  Registers r;
  r.ax = 0x3F00;
  r.bx = handle;
  r.cx = count;
  r.dx = near_offset(destination);
  return result_of(call(r));
}

SeekResult seek_file(uint16_t handle, uint8_t origin, uint32_t offset) {
  Registers r;
  r.ax = static_cast<uint16_t>(0x4200 | origin);
  r.bx = handle;
  // The offset travels in CX:DX: 0x00012345 gives CX = 0x0001 and DX = 0x2345.
  r.cx = static_cast<uint16_t>(offset >> 16);
  r.dx = static_cast<uint16_t>(offset);
  r = call(r);
  if ((r.flags & carry_flag) != 0) return SeekResult{false, 0, r.ax};
  // The new position comes back in DX:AX and is joined the same way; DX = 0x0001 with AX = 0x2345
  // is 0x12345.
  return SeekResult{true, uint32_t{r.dx} << 16 | r.ax, 0};
}

Result close_file(uint16_t handle) {
  Registers r;
  r.ax = 0x3E00;
  r.bx = handle;
  return result_of(call(r));
}

MemoryResult allocate_memory(uint16_t paragraphs) {
  Registers r;
  r.ax = 0x4800;
  r.bx = paragraphs;
  return memory_result_of(call(r));
}

Result free_memory(uint16_t segment) {
  Registers r;
  r.ax = 0x4900;
  r.es = segment;
  return result_of(call(r));
}

MemoryResult resize_memory(uint16_t segment, uint16_t paragraphs) {
  Registers r;
  r.ax = 0x4A00;
  r.bx = paragraphs;
  r.es = segment;
  return memory_result_of(call(r));
}

uint16_t own_block() { return dos_psp_segment; }

void terminate(uint8_t exit_code) {
  Registers r;
  r.ax = static_cast<uint16_t>(0x4C00 | exit_code);
  call(r);
  // DOS does not return from 4Ch; the loop keeps the noreturn promise for the compiler.
  for (;;) {
  }
}

}  // namespace platform::dos
