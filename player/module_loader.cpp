#include "player/module_loader.h"

#include "platform/dos.h"
#include "platform/far_ptr.h"
#include "player/gus.h"
#include "player/gus_tables.h"
#include "player/player.h"
#include "player/player_state.h"

namespace player {

namespace {

constexpr uint8_t read_only_access = 0x00;
constexpr uint16_t paragraph_bytes = 16;
constexpr uint32_t segment_bytes = 0x10000;
constexpr uint16_t paragraphs_per_segment = 0x1000;
constexpr uint16_t upload_chunk_bytes = 256;

// Set once a sample does not fit into card memory: it and every later
// sample are left empty.
bool card_full = false;

// The two bytes are read one at a time through a volatile pointer: clang
// would otherwise merge the reads into one word read and a BSWAP, which the
// 386 does not have.
uint16_t big_endian_word(const uint8_t* bytes) {
  const volatile uint8_t* byte = bytes;
  const uint16_t high = byte[0];
  const uint16_t low = byte[1];
  return static_cast<uint16_t>(high << 8 | low);
}

// Neither failure nor the count read is looked at: a short file leaves the
// rest of each destination as it was.
void read_module_file(uint16_t count, platform::FarPtr destination) {
  platform::dos::read_file(module.module_handle, count, destination);
}

void read_header(uint16_t count) {
  platform::dos::read_file_near(module.module_handle, count,
                                module.header_buffer);
}

bool header_has_signature(const ModuleSignature& signature) {
  for (uint16_t i = 0; i < signature_bytes; ++i) {
    if (module.header_buffer[signature_offset + i] !=
        static_cast<uint8_t>(signature.text[i])) {
      return false;
    }
  }
  return true;
}

// Reads of at most 65,535 bytes: each whole 64 KB piece as 65,535 bytes to
// its start and 1 byte to its last offset, then the rest (possibly 0 bytes)
// to the start of the next piece.
void read_patterns(uint32_t bytes) {
  platform::FarPtr piece = module.pattern_memory;
  while (bytes >= segment_bytes) {
    read_module_file(0xFFFF, piece);
    read_module_file(1, platform::FarPtr{piece.segment, 0xFFFF});
    piece.segment =
        static_cast<uint16_t>(piece.segment + paragraphs_per_segment);
    bytes -= segment_bytes;
  }
  read_module_file(static_cast<uint16_t>(bytes), piece);
}

// Reads and drops `bytes` of sample data, so that the next sample is read
// from its own place in the file.
void skip_sample_data(platform::FarPtr buffer, uint32_t bytes) {
  while (bytes > 0) {
    const uint16_t count = bytes > sample_length_max
                               ? sample_length_max
                               : static_cast<uint16_t>(bytes);
    read_module_file(count, buffer);
    bytes -= count;
  }
}

// Card memory from `address`: the sample's `length` bytes, then its last
// byte once more.
void upload_sample(platform::FarPtr buffer, uint16_t length, uint32_t address) {
  uint8_t chunk[upload_chunk_bytes];
  uint8_t last = 0;
  uint16_t done = 0;
  while (done < length) {
    const uint16_t left = static_cast<uint16_t>(length - done);
    const uint16_t count =
        left < upload_chunk_bytes ? left : upload_chunk_bytes;
    platform::far_copy_to_near(chunk, platform::far_add(buffer, done), count);
    for (uint16_t i = 0; i < count; ++i) {
      gus_poke(address + done + i, chunk[i]);
    }
    last = chunk[count - 1];
    done = static_cast<uint16_t>(done + count);
  }
  gus_poke(address + length, last);
}

void load_sample(uint16_t index, platform::FarPtr buffer) {
  SampleInfo& sample = module.sample_table[index];
  const uint8_t* record =
      module.header_buffer + sample_record_offset + sample_record_size * index;

  sample.length = 0;
  const uint16_t words = big_endian_word(record + sample_length_field);
  uint32_t file_bytes = uint32_t{words} * 2;
  if (words > 2 && !card_full) {
    // Longer than the buffer takes (a damaged file): the first 65,534
    // bytes are kept, the rest is dropped.
    const uint16_t length = file_bytes > sample_length_max
                                ? sample_length_max
                                : static_cast<uint16_t>(file_bytes);
    if (module.upload_address + length + 1 > card_memory_bytes) {
      card_full = true;
    } else {
      read_module_file(length, buffer);
      sample.dram_address = module.upload_address;
      upload_sample(buffer, length, module.upload_address);
      module.upload_address += uint32_t{length} + 1;
      sample.length = length;
      file_bytes -= length;
      skip_sample_data(buffer, file_bytes);
    }
  } else if (words <= 2) {
    // Nothing uploaded; the 0, 2 or 4 bytes are read and dropped.
    read_module_file(static_cast<uint16_t>(file_bytes), buffer);
  }

  sample.finetune = record[sample_finetune_field];
  sample.volume = record[sample_volume_field];

  // Loop values in 32 bits, so that neither the doubling nor the sum of a
  // damaged record can wrap.
  uint32_t loop_start = big_endian_word(record + sample_loop_start_field);
  uint32_t loop_length = big_endian_word(record + sample_loop_length_field);
  if (module.has_signature != 0) {
    loop_start *= 2;
    loop_length *= 2;
  }
  if (loop_start > sample.length) {
    // Starts past the end: no loop.
    loop_start = 0;
    loop_length = 0;
  } else if (loop_start + loop_length > sample.length) {
    loop_length = sample.length - loop_start;
  }
  sample.loop_start = static_cast<uint16_t>(loop_start);
  sample.loop_length = static_cast<uint16_t>(loop_length);
}

void load_samples() {
  const platform::dos::MemoryResult block =
      platform::dos::allocate_memory(sample_buffer_paragraphs);
  if (!block.ok) {
    module.module_error = ModuleError::out_of_memory;
    return;
  }
  module.sample_buffer = block.value;
  module.upload_address = 0;
  card_full = false;

  const uint16_t samples =
      module.has_signature != 0 ? sample_count_max : sample_count_15;
  const platform::FarPtr buffer{module.sample_buffer, 0};
  for (uint16_t i = 0; i < samples; ++i) {
    load_sample(i, buffer);
  }

  platform::dos::free_memory(module.sample_buffer);
  module.sample_buffer = 0;
  module.module_error = ModuleError::ok;
}

// Patterns, then samples. Stops with out_of_memory when a block cannot be
// had.
void load_patterns_and_samples(uint16_t order_offset) {
  // The pattern count comes from all 128 entries, in 16 bits: an entry of
  // 255 means 256 patterns, not 0.
  uint16_t highest = 0;
  for (uint16_t i = 0; i < order_count; ++i) {
    module.order_table[i] = module.header_buffer[order_offset + i];
    if (module.order_table[i] > highest) {
      highest = module.order_table[i];
    }
  }
  const uint32_t pattern_bytes = uint32_t{static_cast<uint16_t>(highest + 1)} *
                                 pattern_size(player_state.channel_count);

  const platform::dos::MemoryResult block = platform::dos::allocate_memory(
      static_cast<uint16_t>(pattern_bytes / paragraph_bytes));
  if (!block.ok) {
    module.module_error = ModuleError::out_of_memory;
    return;
  }
  module.pattern_memory = platform::FarPtr{block.value, 0};
  module.pattern_memory_allocated = true;
  module.pattern_bytes = pattern_bytes;
  read_patterns(pattern_bytes);

  load_samples();
}

void set_pans() {
  const uint16_t row =
      static_cast<uint16_t>(player_state.channel_count / 2 - 2);
  for (uint16_t voice = 0; voice < player_state.channel_count; ++voice) {
    gus_select_voice(static_cast<uint8_t>(voice));
    gus_write8(Gf1Register::pan_position, pan_table[row][voice]);
  }
}

}  // namespace

LoadResult load_module(const char* name) {
  const platform::dos::Result opened =
      platform::dos::open_file(name, read_only_access);
  module.module_handle = opened.value;
  if (!opened.ok) {
    module.module_error = ModuleError::open_failed;
    return LoadResult{ModuleError::open_failed, true};
  }

  player_state.master_volume = 64;
  read_header(header_size);
  player_state.channel_count = 4;

  uint16_t order_offset = order_offset_15;
  module.has_signature = 0;
  for (const ModuleSignature& signature : module_signatures) {
    if (header_has_signature(signature)) {
      player_state.channel_count = signature.channel_count;
      player_state.master_volume = signature.master_volume;
      module.has_signature = 1;
      order_offset = order_offset_31;
      break;
    }
  }
  if (module.has_signature == 0) {
    // A 15-sample module: its first 600 bytes again, over the first read;
    // the file position is then at its patterns.
    platform::dos::seek_file(module.module_handle, 0, 0);
    read_header(header_size_15);
  }

  // A song length past the order list (a damaged file) plays the whole list.
  const uint8_t song_length = module.header_buffer[order_offset - 2];
  module.song_length = song_length > order_count
                           ? static_cast<uint8_t>(order_count)
                           : song_length;
  module.restart_position = module.header_buffer[order_offset - 1];

  load_patterns_and_samples(order_offset);

  set_pans();
  platform::dos::close_file(module.module_handle);
  return LoadResult{module.module_error,
                    module.module_error != ModuleError::ok};
}

void free_module() {
  if (module.pattern_memory_allocated) {
    platform::dos::free_memory(module.pattern_memory.segment);
    module.pattern_memory_allocated = false;
  }
}

}  // namespace player
