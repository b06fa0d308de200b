// ByteRun1, the run-length code of IFF pictures: a control byte c, then
// c + 1 literal bytes (c = 0..127) or one byte repeated 1 - c times
// (c = -1..-127); -128 is a no-op.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tools {

// Packs one row (or any run of bytes) on its own; appends to `out`.
// Runs shorter than `min_fill_run` go into literal packets: a picture that
// is decoded again for every frame decodes faster in fewer, longer packets.
void pack_byterun1(std::span<const uint8_t> row, std::vector<uint8_t>& out,
                   size_t min_fill_run = 3);

// Unpacks until `count` bytes are out or the data ends. `consumed` receives
// the number of packed bytes read. A packet that would run past `count` is
// cut there.
std::vector<uint8_t> unpack_byterun1(std::span<const uint8_t> packed,
                                     size_t count, size_t* consumed = nullptr);

}  // namespace tools
