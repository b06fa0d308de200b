/*
 * Packs and unpacks ByteRun1 data. The packer scans for runs and gathers whatever is too short to
 * repeat into one open literal packet, which it must flush before each repeat packet and at the
 * end. The unpacker follows the control bytes until it has enough output or the input ends, so a
 * result shorter than `count` means the data was cut short.
 */
#include "tools/byterun1.h"

namespace tools {

void pack_byterun1(std::span<const uint8_t> row, std::vector<uint8_t>& out,
                   size_t min_fill_run) {
  constexpr size_t max_packet = 128;
  size_t literal_start = 0;
  size_t literal_length = 0;
  const auto flush_literal = [&] {
    if (literal_length == 0) return;
    out.push_back(static_cast<uint8_t>(literal_length - 1));
    out.insert(out.end(), row.begin() + static_cast<long>(literal_start),
               row.begin() + static_cast<long>(literal_start + literal_length));
    literal_length = 0;
  };
  size_t i = 0;
  while (i < row.size()) {
    size_t run = 1;
    while (i + run < row.size() && run < max_packet && row[i + run] == row[i]) {
      ++run;
    }
    // A run of two pays only where no literal is open.
    const bool short_run_pays =
        min_fill_run <= 3 && run == 2 && literal_length == 0;
    if (run >= min_fill_run || short_run_pays) {
      flush_literal();
      // The run is 2 to 128 long, so the byte stays within -1 to -127: a run of 3 gives 254, which
      // reads back as -2 and repeats 1 + 2 times.
      out.push_back(static_cast<uint8_t>(257 - run));  // -(run - 1)
      out.push_back(row[i]);
      i += run;
      continue;
    }
    if (literal_length == 0) literal_start = i;
    literal_length += run;
    i += run;
    // A short run can carry the literal past 128: 127 bytes plus a run of 2 make 129, so 128 are
    // written and the last byte opens the next literal.
    if (literal_length >= max_packet) {
      const size_t extra = literal_length - max_packet;
      literal_length = max_packet;
      flush_literal();
      literal_start = i - extra;
      literal_length = extra;
    }
  }
  flush_literal();
}

std::vector<uint8_t> unpack_byterun1(std::span<const uint8_t> packed,
                                     size_t count, size_t* consumed) {
  std::vector<uint8_t> out;
  out.reserve(count);
  size_t at = 0;
  while (out.size() < count && at < packed.size()) {
    const int8_t c = static_cast<int8_t>(packed[at++]);
    if (c >= 0) {
      for (int k = 0; k <= c && at < packed.size(); ++k) {
        const uint8_t b = packed[at++];
        // Literals beyond `count` are still read, so `consumed` ends after the whole packet.
        if (out.size() < count) out.push_back(b);
      }
    } else if (c != -128) {
      if (at >= packed.size()) break;
      const uint8_t b = packed[at++];
      for (int k = 0; k < 1 - c && out.size() < count; ++k) out.push_back(b);
    }
  }
  if (consumed != nullptr) *consumed = at;
  return out;
}

}  // namespace tools
