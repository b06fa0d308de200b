// The DOS build's bodies of the far calls (see platform/far_ptr.h), found
// through its include path. A read goes through FS, a write through GS, both
// loaded with the pointer's segment right before the access; the block moves
// and fills are REP MOVSD / STOSD (then the odd bytes) with ES as the
// destination and FS as the far source.
//
// The compiled code assumes ES = DS (string instructions) and never uses FS
// or GS: a block move restores ES from DS, and the interrupt entry saves and
// reloads all four segment registers. Offsets are 16-bit values, so the
// 32-bit addresses stay below 10000h (a 386 faults past a segment's limit);
// the hosted debug build checks every access for that.
#pragma once

#include <cstdint>

namespace platform {

namespace dos_far {

inline void load_fs(uint16_t segment) {
  asm volatile("movw %0, %%fs" : : "r"(segment) : "memory");
}

inline void load_gs(uint16_t segment) {
  asm volatile("movw %0, %%gs" : : "r"(segment) : "memory");
}

template <typename T>
inline const __seg_fs T* read_at(uint16_t offset) {
  return reinterpret_cast<const __seg_fs T*>(uintptr_t{offset});
}

template <typename T>
inline __seg_gs T* write_at(uint16_t offset) {
  return reinterpret_cast<__seg_gs T*>(uintptr_t{offset});
}

}  // namespace dos_far

inline uint8_t far_read8(FarPtr p) {
  dos_far::load_fs(p.segment);
  return *dos_far::read_at<uint8_t>(p.offset);
}

inline uint16_t far_read16(FarPtr p) {
  check_far_range(p, 2, "far_read16 at");
  dos_far::load_fs(p.segment);
  return *dos_far::read_at<uint16_t>(p.offset);
}

inline void far_write8(FarPtr p, uint8_t value) {
  dos_far::load_gs(p.segment);
  *dos_far::write_at<uint8_t>(p.offset) = value;
}

inline void far_write16(FarPtr p, uint16_t value) {
  check_far_range(p, 2, "far_write16 at");
  dos_far::load_gs(p.segment);
  *dos_far::write_at<uint16_t>(p.offset) = value;
}

// Each block move below takes its whole count in ECX and splits it itself:
// the compiler may give an input the register of an in/out operand when the
// two hold the same value, so no input is read once a register has changed
// (the segments are loaded first of all).

inline void far_copy(FarPtr destination, FarPtr source, uint16_t count) {
  check_far_range(destination, count, "far_copy destination");
  check_far_range(source, count, "far_copy source");
  uint32_t to = destination.offset, from = source.offset, n = count;
  uint32_t scratch;
  asm volatile(
      "movw %[to_segment], %%es\n\t"
      "movw %[from_segment], %%fs\n\t"
      "movl %%ecx, %[scratch]\n\t"
      "shrl $2, %%ecx\n\t"
      "rep movsl %%fs:(%%esi), %%es:(%%edi)\n\t"
      "movl %[scratch], %%ecx\n\t"
      "andl $3, %%ecx\n\t"
      "rep movsb %%fs:(%%esi), %%es:(%%edi)\n\t"
      "pushw %%ds\n\t"
      "popw %%es"
      : "+D"(to), "+S"(from), "+c"(n), [scratch] "=&r"(scratch)
      : [to_segment] "r"(destination.segment), [from_segment] "r"(
                                                   source.segment)
      : "memory");
}

inline void far_fill(FarPtr destination, uint8_t value, uint16_t count) {
  check_far_range(destination, count, "far_fill destination");
  uint32_t to = destination.offset, n = count;
  uint32_t scratch;
  const uint32_t pattern = value * 0x01010101u;
  asm volatile(
      "movw %[to_segment], %%es\n\t"
      "movl %%ecx, %[scratch]\n\t"
      "shrl $2, %%ecx\n\t"
      "rep stosl %%eax, %%es:(%%edi)\n\t"
      "movl %[scratch], %%ecx\n\t"
      "andl $3, %%ecx\n\t"
      "rep stosb %%al, %%es:(%%edi)\n\t"
      "pushw %%ds\n\t"
      "popw %%es"
      : "+D"(to), "+c"(n), [scratch] "=&r"(scratch)
      : "a"(pattern), [to_segment] "r"(destination.segment)
      : "memory");
}

inline void far_copy_from_near(FarPtr destination, const void* source,
                               uint16_t count) {
  check_far_range(destination, count, "far_copy_from_near destination");
  uint32_t to = destination.offset, n = count;
  const void* from = source;
  uint32_t scratch;
  asm volatile(
      "movw %[to_segment], %%es\n\t"
      "movl %%ecx, %[scratch]\n\t"
      "shrl $2, %%ecx\n\t"
      "rep movsl (%%esi), %%es:(%%edi)\n\t"
      "movl %[scratch], %%ecx\n\t"
      "andl $3, %%ecx\n\t"
      "rep movsb (%%esi), %%es:(%%edi)\n\t"
      "pushw %%ds\n\t"
      "popw %%es"
      : "+D"(to), "+S"(from), "+c"(n), [scratch] "=&r"(scratch)
      : [to_segment] "r"(destination.segment)
      : "memory");
}

inline void far_copy_to_near(void* destination, FarPtr source, uint16_t count) {
  check_far_range(source, count, "far_copy_to_near source");
  void* to = destination;
  uint32_t from = source.offset, n = count;
  uint32_t scratch;
  asm volatile(
      "movw %[from_segment], %%fs\n\t"
      "movl %%ecx, %[scratch]\n\t"
      "shrl $2, %%ecx\n\t"
      "rep movsl %%fs:(%%esi), %%es:(%%edi)\n\t"
      "movl %[scratch], %%ecx\n\t"
      "andl $3, %%ecx\n\t"
      "rep movsb %%fs:(%%esi), %%es:(%%edi)"
      : "+D"(to), "+S"(from), "+c"(n), [scratch] "=&r"(scratch)
      : [from_segment] "r"(source.segment)
      : "memory");
}

}  // namespace platform
