/*
 * Works out how the flags and the machine status word read on each processor model, as pure
 * functions of their arguments.
 */
#include "platform/machine/cpu_model.h"

namespace machine {

uint16_t flags_as_read(CpuModel cpu, uint16_t loaded) {
  // The mask drops bits 3, 5 and 12 to 15, and bit 1 always reads as set. Loading 0x7000 thus
  // reads back as 0xF002 on the 8086, 0x0002 on the 80286 and 0x7002 on the 80386.
  uint16_t flags = static_cast<uint16_t>((loaded & 0x0FD7) | 0x0002);
  switch (cpu) {
    case CpuModel::i8086:
      flags |= 0xF000;
      break;
    case CpuModel::i80286:
      break;
    case CpuModel::i80386:
      flags |= loaded & 0x7000;
      break;
  }
  return flags;
}

uint16_t machine_status_word(CpuModel cpu, bool v86) {
  const uint16_t pe = v86 ? 0x0001 : 0x0000;
  switch (cpu) {
    case CpuModel::i8086:
      return 0;
    case CpuModel::i80286:
      return static_cast<uint16_t>(0xFFF0 | pe);
    case CpuModel::i80386:
      return static_cast<uint16_t>(0x0010 | pe);
  }
  return 0;
}

}  // namespace machine
