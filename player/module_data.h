// The music module as the loader leaves it: sample records, order list,
// pattern memory and the loader's own state. Read by the replay, written only
// by the loader.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"
#include "player/module_format.h"

namespace player {

enum class ModuleError : uint16_t {
  ok = 0,             // module loaded
  open_failed = 1,    // the file cannot be opened
  out_of_memory = 3,  // a memory block for the module cannot be allocated
};

struct SampleInfo {
  uint32_t dram_address = 0;  // bits 0..19: card address of the first byte
  uint16_t length = 0;        // bytes; 0 = no sample
  uint16_t volume = 0;        // as stored, 0..64 (not clamped here)
  uint16_t finetune = 0;      // as stored; the row of period_table
  uint16_t loop_start = 0;    // bytes
  uint16_t loop_length = 0;   // bytes; 2 or less: no loop
};

struct ModuleData {
  uint8_t header_buffer[header_size] = {};
  uint8_t has_signature = 0;
  uint8_t song_length = 0;
  uint8_t restart_position = 0;
  uint8_t order_table[order_count] = {};
  platform::FarPtr pattern_memory{};  // segment 0: none allocated
  bool pattern_memory_allocated = false;
  uint32_t pattern_bytes = 0;  // size of pattern_memory in bytes
  SampleInfo sample_table[sample_count_max] = {};
  uint16_t sample_buffer = 0;   // segment while the samples load
  uint32_t upload_address = 0;  // next free byte of card memory
  uint16_t module_handle = 0;
  ModuleError module_error = ModuleError::ok;
};

extern ModuleData module;

}  // namespace player
