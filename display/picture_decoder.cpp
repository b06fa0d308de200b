#include "display/picture_decoder.h"

#include "display/display.h"
#include "display/screen.h"
#include "platform/interrupts.h"
#include "platform/ports.h"

namespace display {

namespace {

// Reads a far source through a small near window, so that parsing it byte by
// byte costs no far access per byte.
class SourceReader {
 public:
  SourceReader(platform::FarPtr source, uint16_t size) : source_(source), size_(size) {}

  uint16_t size() const { return size_; }
  // The byte at `offset`, which lies below size().
  uint8_t at(uint16_t offset) {
    if (static_cast<uint16_t>(offset - window_start_) >= window_length_) {
      refill(offset);
    }
    return window_[offset - window_start_];
  }

 private:
  void refill(uint16_t offset) {
    const uint16_t left = static_cast<uint16_t>(size_ - offset);
    window_start_ = offset;
    window_length_ = left < sizeof(window_) ? left : sizeof(window_);
    platform::far_copy_to_near(window_, platform::far_add(source_, offset),
                               window_length_);
  }

  platform::FarPtr source_;
  uint16_t size_;
  uint16_t window_start_ = 0;
  uint16_t window_length_ = 0;
  uint8_t window_[256] = {};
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
  uint16_t in = 0;
  uint16_t out = 0;
  while (out < screen_bytes && in < source_size) {
    const auto control = static_cast<int8_t>(reader.at(in));
    ++in;
    if (control >= 0) {
      uint16_t count = static_cast<uint16_t>(control + 1);
      if (count > screen_bytes - out) {
        count = static_cast<uint16_t>(screen_bytes - out);
      }
      if (count > source_size - in) {
        count = static_cast<uint16_t>(source_size - in);
      }
      platform::far_copy(platform::far_add(target, out),
                         platform::far_add(source, in), count);
      in = static_cast<uint16_t>(in + count);
      out = static_cast<uint16_t>(out + count);
    } else if (control != -128) {
      if (in >= source_size) {
        break;
      }
      const uint8_t value = reader.at(in);
      ++in;
      uint16_t count = static_cast<uint16_t>(-control + 1);
      if (count > screen_bytes - out) {
        count = static_cast<uint16_t>(screen_bytes - out);
      }
      platform::far_fill(platform::far_add(target, out), value, count);
      out = static_cast<uint16_t>(out + count);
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
