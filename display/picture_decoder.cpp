#include "display/picture_decoder.h"

#include "display/display.h"
#include "display/screen.h"
#include "platform/interrupts.h"
#include "platform/ports.h"

namespace display {

namespace {

// Reads a far source through a near window, so that parsing it byte by byte
// costs no far access per byte.
class SourceReader {
 public:
  SourceReader(platform::FarPtr source, uint16_t size)
      : source_(source), size_(size) {}

  // The byte at `offset`, which lies below the source's size.
  uint8_t at(uint16_t offset) { return *span(offset, 1); }

  // `count` bytes from `offset` (at most window_bytes, all inside the source).
  const uint8_t* span(uint16_t offset, uint16_t count) {
    if (offset < window_start_ ||
        uint32_t{offset} + count > uint32_t{window_start_} + window_length_) {
      const uint16_t left = static_cast<uint16_t>(size_ - offset);
      window_start_ = offset;
      window_length_ = left < window_bytes ? left : window_bytes;
      platform::far_copy_to_near(window_, platform::far_add(source_, offset),
                                 window_length_);
    }
    return window_ + (offset - window_start_);
  }

  static constexpr uint16_t window_bytes = 1024;

 private:
  platform::FarPtr source_;
  uint16_t size_;
  uint16_t window_start_ = 0;
  uint16_t window_length_ = 0;
  uint8_t window_[window_bytes];  // only bytes copied in are read
};

// Writes decoded pixels straight into the target, one block move per
// literal packet; a fill is held back while the next packets fill with the
// same value, so a blank area becomes one block fill.
class TargetWriter {
 public:
  explicit TargetWriter(platform::FarPtr target) : target_(target) {}
  ~TargetWriter() { flush_fill(); }

  uint16_t written() const {
    return static_cast<uint16_t>(copied_ + fill_count_);
  }

  void copy(const uint8_t* from, uint16_t count) {
    flush_fill();
    const platform::FarPtr to = platform::far_add(target_, copied_);
    if (count < piece_bytes) {
      for (uint16_t i = 0; i < count; ++i) {
        platform::far_write8(platform::far_add(to, i), from[i]);
      }
    } else {
      // Fixed-size moves, the last one overlapping the one before it.
      for (uint16_t i = 0; i + piece_bytes < count; i += piece_bytes) {
        platform::far_copy_from_near(platform::far_add(to, i), from + i,
                                     piece_bytes);
      }
      const auto last = static_cast<uint16_t>(count - piece_bytes);
      platform::far_copy_from_near(platform::far_add(to, last), from + last,
                                   piece_bytes);
    }
    copied_ = static_cast<uint16_t>(copied_ + count);
  }

  void fill(uint8_t value, uint16_t count) {
    if (fill_count_ != 0 && value != fill_value_) {
      flush_fill();
    }
    fill_value_ = value;
    fill_count_ = static_cast<uint16_t>(fill_count_ + count);
  }

 private:
  void flush_fill() {
    if (fill_count_ == 0) {
      return;
    }
    const platform::FarPtr to = platform::far_add(target_, copied_);
    if (fill_count_ < piece_bytes || fill_count_ > short_fill_bytes) {
      platform::far_fill(to, fill_value_, fill_count_);
    } else {
      uint8_t piece[piece_bytes];
      for (uint8_t& byte : piece) {
        byte = fill_value_;
      }
      for (uint16_t i = 0; i + piece_bytes < fill_count_; i += piece_bytes) {
        platform::far_copy_from_near(platform::far_add(to, i), piece,
                                     piece_bytes);
      }
      platform::far_copy_from_near(
          platform::far_add(to,
                            static_cast<uint16_t>(fill_count_ - piece_bytes)),
          piece, piece_bytes);
    }
    copied_ = static_cast<uint16_t>(copied_ + fill_count_);
    fill_count_ = 0;
  }

  // Short blocks go in moves of a fixed size, cheaper than a block call each.
  static constexpr uint16_t piece_bytes = 16;
  static constexpr uint16_t short_fill_bytes = 64;

  platform::FarPtr target_;
  uint16_t copied_ = 0;      // bytes already in the target
  uint16_t fill_count_ = 0;  // bytes of a fill not yet written, behind them
  uint8_t fill_value_ = 0;
};

constexpr uint16_t dac_write_index_port = 0x3C8;
constexpr uint16_t dac_data_port = 0x3C9;

void load_palette(platform::FarPtr palette, uint16_t available) {
  const uint16_t count = available < palette_bytes ? available : palette_bytes;
  platform::disable_interrupts();
  platform::port_out8(dac_write_index_port, 0);
  for (uint16_t i = 0; i < count; ++i) {
    platform::port_out8(
        dac_data_port, platform::far_read8(platform::far_add(palette, i)) >> 2);
  }
  platform::enable_interrupts();
}

// Bytes of the source from `offset` on, 0 when it lies beyond the end.
uint16_t remaining(uint16_t source_size, uint32_t offset) {
  return offset < source_size ? static_cast<uint16_t>(source_size - offset) : 0;
}

void decode(platform::FarPtr source, uint16_t source_size,
            platform::FarPtr target, bool with_palette) {
  const TagScan palette = scan_for_tag(source, source_size, palette_tag);
  if (!palette.found) {
    return;
  }
  if (with_palette) {
    const uint32_t start = uint32_t{palette.offset} + chunk_header_bytes;
    load_palette(
        platform::far_add(
            source, static_cast<uint16_t>(start < source_size ? start : 0)),
        remaining(source_size, start));
  }
  const TagScan pixels = scan_for_tag(source, source_size, pixel_tag);
  if (!pixels.found) {
    return;
  }
  const uint32_t start = uint32_t{pixels.offset} + chunk_header_bytes;
  const uint16_t left = remaining(source_size, start);
  if (left == 0) {
    return;
  }
  decode_byte_run1(platform::far_add(source, static_cast<uint16_t>(start)),
                   left, target);
}

}  // namespace

namespace {

// Four bytes as one word, the first in its low byte.
uint32_t word_at(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 |
         uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

// Whether one of the two pairs at `bytes` equals `pair` (the pair twice,
// as word_at reads it): a half of the difference is zero exactly when the
// borrow test sets its top bit.
bool holds_pair(const uint8_t* bytes, uint32_t pair) {
  const uint32_t difference = word_at(bytes) ^ pair;
  return ((difference - 0x00010001u) & ~difference & 0x80008000u) != 0;
}

}  // namespace

TagScan scan_for_tag(platform::FarPtr source, uint16_t source_size,
                     const PictureTag& tag) {
  const uint8_t twice[4] = {tag.first[0], tag.first[1], tag.first[0],
                            tag.first[1]};
  const uint32_t first = word_at(twice);
  const uint32_t scanned = uint32_t{tag_scan_pairs} * 2;
  const uint32_t limit = source_size < scanned ? source_size : scanned;
  // The pairs are compared in a near copy of the source, a block at a time.
  constexpr uint16_t block_bytes = 512;
  uint8_t block[block_bytes];
  for (uint32_t base = 0; base + 2 <= limit; base += block_bytes) {
    const uint32_t left = limit - base;
    // Whole pairs only: an odd byte at the end starts no pair.
    const auto length =
        static_cast<uint16_t>((left < block_bytes ? left : block_bytes) & ~1u);
    platform::far_copy_to_near(
        block, platform::far_add(source, static_cast<uint16_t>(base)), length);
    // Four pairs a round while none of them holds the first half, then
    // pair by pair.
    uint16_t i = 0;
    while (i + 8 <= length && !holds_pair(block + i, first) &&
           !holds_pair(block + i + 4, first)) {
      i = static_cast<uint16_t>(i + 8);
    }
    for (; i < length; i = static_cast<uint16_t>(i + 2)) {
      if (block[i] != tag.first[0] || block[i + 1] != tag.first[1]) {
        continue;
      }
      const uint32_t offset = base + i;
      if (offset + 4 > source_size) {
        return {};
      }
      const auto at = static_cast<uint16_t>(offset);
      const uint8_t second[2] = {platform::far_read8(platform::far_add(
                                     source, static_cast<uint16_t>(at + 2))),
                                 platform::far_read8(platform::far_add(
                                     source, static_cast<uint16_t>(at + 3)))};
      if (second[0] != tag.second[0] || second[1] != tag.second[1]) {
        return {};
      }
      return {true, at};
    }
  }
  return {};
}

void decode_byte_run1(platform::FarPtr source, uint16_t source_size,
                      platform::FarPtr target) {
  SourceReader reader(source, source_size);
  TargetWriter writer(target);
  uint16_t in = 0;
  uint16_t room = screen_bytes;
  bool source_ended = false;
  // The packets are parsed a window at a time through a near pointer; a
  // packet that runs past the window's end starts the next window, unless
  // the window ends with the source, where the packet is cut.
  while (room != 0 && in < source_size && !source_ended) {
    const auto left_in_source = static_cast<uint16_t>(source_size - in);
    const uint16_t length = left_in_source < SourceReader::window_bytes
                                ? left_in_source
                                : SourceReader::window_bytes;
    const bool last_window = length == left_in_source;
    const uint8_t* const start = reader.span(in, length);
    const uint8_t* const end = start + length;
    const uint8_t* p = start;
    while (p != end && room != 0) {
      const auto control = static_cast<int8_t>(*p);
      const auto after =
          static_cast<uint16_t>(end - p - 1);  // bytes behind the control byte
      if (control >= 0) {
        uint16_t count = static_cast<uint16_t>(control + 1);
        if (count > after) {
          if (!last_window) break;
          count = after;
        }
        if (count > room) count = room;
        writer.copy(p + 1, count);
        room = static_cast<uint16_t>(room - count);
        p += 1 + count;
      } else if (control != -128) {
        if (after == 0) {
          if (last_window)
            source_ended = true;  // a fill without its value ends the picture
          break;
        }
        const uint8_t value = p[1];
        // A run of fills with the same value costs one test per packet and
        // one fill in all.
        // The sum may pass the room (by less than a packet) before it is cut.
        uint16_t run = 0;
        do {
          run = static_cast<uint16_t>(run + 1 - static_cast<int8_t>(*p));
          p += 2;
        } while (run < room && end - p >= 2 && *p > 0x80 && p[1] == value);
        if (run > room) run = room;
        room = static_cast<uint16_t>(room - run);
        writer.fill(value, run);
      } else {
        ++p;
      }
    }
    in = static_cast<uint16_t>(in + (p - start));
  }
}

void load_picture(platform::FarPtr source, uint16_t source_size,
                  platform::FarPtr target) {
  decode(source, source_size, target, false);
}

void load_picture_with_palette(platform::FarPtr source, uint16_t source_size,
                               platform::FarPtr target) {
  decode(source, source_size, target, true);
}

}  // namespace display
