// DOS services, INT 21h.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"

namespace platform::dos {

// Carry clear: `ok`; AX in `value` (a handle, a count or a segment); with the
// carry set `value` is the DOS error code.
struct Result {
  bool ok = false;
  uint16_t value = 0;
};

// 48h and 4Ah also answer in BX: on failure, the largest size possible.
struct MemoryResult {
  bool ok = false;
  uint16_t value = 0;               // segment (48h) or error code
  uint16_t largest_paragraphs = 0;  // BX after the call
};

// 09h: print the text up to, not including, the first '$'.
void print(const char* text);

// 3Dh: open a file; access 00h is read-only. `name` is zero-terminated.
Result open_file(const char* name, uint8_t access);
// 3Fh: read up to `count` bytes to `destination`; value = bytes read.
Result read_file(uint16_t handle, uint16_t count, FarPtr destination);
// 3Fh into the program's own (near) data, DS:DX in the DOS build: up to
// `count` bytes to `destination`; value = bytes read. The module loader reads
// its header buffer this way.
Result read_file_near(uint16_t handle, uint16_t count, void* destination);
// 42h: move the file position; origin 0 start, 1 current, 2 end.
struct SeekResult {
  bool ok = false;
  uint32_t position = 0;  // DX:AX
  uint16_t error = 0;
};
SeekResult seek_file(uint16_t handle, uint8_t origin, uint32_t offset);
// 3Eh.
Result close_file(uint16_t handle);

// 48h: allocate a block of `paragraphs`; value = its segment.
MemoryResult allocate_memory(uint16_t paragraphs);
// 49h: free the block at `segment`.
Result free_memory(uint16_t segment);
// 4Ah: resize the block at `segment` to `paragraphs`; on failure
// largest_paragraphs is the most the block can take.
MemoryResult resize_memory(uint16_t segment, uint16_t paragraphs);

// The program's own block, the one DOS started it in (its PSP segment).
uint16_t own_block();

// 4Ch: end the program with an exit code. Does not return.
[[noreturn]] void terminate(uint8_t exit_code);

}  // namespace platform::dos
