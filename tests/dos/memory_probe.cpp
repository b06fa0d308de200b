/*
 * Prints one line of four hexadecimal memory figures, which the tests compare between DOSBox and
 * the hosted PC, and ends with code 0.
 */
#include "tests/dos/memory_probe.h"

#include <cstdint>

#include "platform/dos.h"
#include "platform/far_ptr.h"

namespace memory_probe {
namespace {

// "name XXXX " into `out`; returns the position after it.
char* put_field(char* out, const char* name, uint16_t value) {
  while (*name != '\0') *out++ = *name++;
  *out++ = ' ';
  // Highest digit first, always four: 0x1A2 gives 01A2.
  for (int shift = 12; shift >= 0; shift -= 4) {
    *out++ = "0123456789ABCDEF"[(value >> shift) & 0xF];
  }
  *out++ = ' ';
  return out;
}

}  // namespace

void run() {
  using namespace platform;
  const uint16_t psp = dos::own_block();
  // More paragraphs than can be had: the request is made for the largest size reported back.
  const uint16_t block = dos::resize_memory(psp, 0xFFFF).largest_paragraphs;
  const uint16_t top = far_read16(FarPtr{psp, 2});
  // Shrunk to 0x2000 paragraphs, 128 KB, so that the next request finds memory free.
  dos::resize_memory(psp, 0x2000);
  const uint16_t largest = dos::allocate_memory(0xFFFF).largest_paragraphs;

  char line[80];
  char* at = put_field(line, "psp", psp);
  at = put_field(at, "block", block);
  at = put_field(at, "top", top);
  at = put_field(at, "free", largest);
  *at++ = '\r';
  *at++ = '\n';
  *at++ = '$';
  dos::print(line);
  dos::terminate(0);
}

}  // namespace memory_probe
