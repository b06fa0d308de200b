// What the compiler calls on its own: block copies and fills within the
// data segment (ES = DS), as string instructions.
#include <cstddef>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
  void* to = destination;
  asm volatile("rep movsb (%%esi), %%es:(%%edi)"
               : "+D"(to), "+S"(source), "+c"(count)
               :
               : "memory");
  return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
  if (destination <= source ||
      static_cast<const char*>(source) + count <= destination) {
    return memcpy(destination, source, count);
  }
  // Overlapping with the destination above: from the last byte down.
  void* to = static_cast<char*>(destination) + count - 1;
  const void* from = static_cast<const char*>(source) + count - 1;
  asm volatile("std\n\trep movsb (%%esi), %%es:(%%edi)\n\tcld"
               : "+D"(to), "+S"(from), "+c"(count)
               :
               : "memory");
  return destination;
}

void* memset(void* destination, int value, size_t count) {
  void* to = destination;
  asm volatile("rep stosb %%al, %%es:(%%edi)"
               : "+D"(to), "+c"(count)
               : "a"(value)
               : "memory");
  return destination;
}

}  // extern "C"
