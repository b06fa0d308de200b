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
  SourceReader(platform::FarPtr source, uint16_t size) : source_(source), size_(size) {}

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
  uint8_t window_[window_bytes] = {};
};

// Collects decoded pixels near and moves them to the target in blocks.
class TargetWriter {
 public:
  explicit TargetWriter(platform::FarPtr target) : target_(target) {}
  ~TargetWriter() { flush(); }

  uint16_t written() const { return static_cast<uint16_t>(flushed_ + filled_); }

  // Room for `count` (at most 128) more bytes.
  uint8_t* reserve(uint16_t count) {
    if (filled_ + count > sizeof(buffer_)) {
      flush();
    }
    uint8_t* at = buffer_ + filled_;
    filled_ = static_cast<uint16_t>(filled_ + count);
    return at;
  }

 private:
  void flush() {
    if (filled_ == 0) {
      return;
    }
    platform::far_copy_from_near(platform::far_add(target_, flushed_), buffer_, filled_);
    flushed_ = static_cast<uint16_t>(flushed_ + filled_);
    filled_ = 0;
  }

  platform::FarPtr target_;
  uint16_t flushed_ = 0;
  uint16_t filled_ = 0;
  uint8_t buffer_[2048] = {};
};

constexpr uint16_t dac_write_index_port = 0x3C8;
constexpr uint16_t dac_data_port = 0x3C9;

void load_palette(platform::FarPtr palette, uint16_t available) {
  const uint16_t count = available < palette_bytes ? available : palette_bytes;
  platform::disable_interrupts();
  platform::port_out8(dac_write_index_port, 0);
  for (uint16_t i = 0; i < count; ++i) {
    platform::port_out8(dac_data_port,
                        platform::far_read8(platform::far_add(palette, i)) >> 2);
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
    load_palette(platform::far_add(source, static_cast<uint16_t>(
                                               start < source_size ? start : 0)),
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
  decode_byte_run1(platform::far_add(source, static_cast<uint16_t>(start)), left,
                   target);
}

}  // namespace

TagScan scan_for_tag(platform::FarPtr source, uint16_t source_size,
                     const PictureTag& tag) {
  SourceReader reader(source, source_size);
  for (uint16_t pair = 0; pair < tag_scan_pairs; ++pair) {
    const uint32_t offset = uint32_t{pair} * 2;
    if (offset + 2 > source_size) {
      return {};
    }
    const auto at = static_cast<uint16_t>(offset);
    if (reader.at(at) != tag.first[0] || reader.at(at + 1) != tag.first[1]) {
      continue;
    }
    if (offset + 4 > source_size) {
      return {};
    }
    const bool second_matches = reader.at(static_cast<uint16_t>(at + 2)) == tag.second[0] &&
                                reader.at(static_cast<uint16_t>(at + 3)) == tag.second[1];
    if (!second_matches) {
      return {};
    }
    return {true, at};
  }
  return {};
}

void decode_byte_run1(platform::FarPtr source, uint16_t source_size,
                      platform::FarPtr target) {
  SourceReader reader(source, source_size);
  TargetWriter writer(target);
  uint16_t in = 0;
  while (writer.written() < screen_bytes && in < source_size) {
    const uint16_t room = static_cast<uint16_t>(screen_bytes - writer.written());
    const auto control = static_cast<int8_t>(reader.at(in));
    ++in;
    if (control >= 0) {
      uint16_t count = static_cast<uint16_t>(control + 1);
      if (count > room) {
        count = room;
      }
      if (count > source_size - in) {
        count = static_cast<uint16_t>(source_size - in);
      }
      const uint8_t* from = reader.span(in, count);
      uint8_t* to = writer.reserve(count);
      for (uint16_t i = 0; i < count; ++i) {
        to[i] = from[i];
      }
      in = static_cast<uint16_t>(in + count);
    } else if (control != -128) {
      if (in >= source_size) {
        break;
      }
      const uint8_t value = reader.at(in);
      ++in;
      uint16_t count = static_cast<uint16_t>(-control + 1);
      if (count > room) {
        count = room;
      }
      uint8_t* to = writer.reserve(count);
      for (uint16_t i = 0; i < count; ++i) {
        to[i] = value;
      }
    }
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
