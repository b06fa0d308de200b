/*
 * Collects stereo samples in a memory buffer, appends the buffer to the file when it fills or the
 * limit is reached, and after each append rewrites the header. Two counts drive this: data_bytes_
 * is what was accepted and is checked against the limit, file_bytes_ is what reached the file and
 * goes into the header. A full recording or a failure sets stopped_, after which write() takes
 * nothing until open() starts afresh.
 */
#include "platform/host/wav_writer.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

namespace host {
namespace {

constexpr size_t header_bytes = 44;
constexpr uint32_t bytes_per_frame = 4;
// A whole number of frames, so a full buffer never splits one between two flushes.
static_assert(WavWriter::buffer_bytes % bytes_per_frame == 0);
// The limit is 4294967256 bytes: with 36 added it gives 4294967292, which fits 32 bits, and one
// more frame would make 4294967296, which does not.
static_assert(36 + WavWriter::max_data_bytes <= 0xFFFFFFFFu &&
              36 + WavWriter::max_data_bytes + bytes_per_frame > 0xFFFFFFFFu);

void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p + 2, v >> 16);
}

std::array<uint8_t, header_bytes> header(uint32_t rate_hz,
                                         uint32_t data_bytes) {
  std::array<uint8_t, header_bytes> h{};
  constexpr uint32_t channels = 2;
  std::copy_n("RIFF", 4, h.begin());
  // Everything after the first 8 bytes: 44 - 8 = 36 of header, plus the sound.
  put32(&h[4], 36 + data_bytes);
  std::copy_n("WAVEfmt ", 8, h.begin() + 8);
  put32(&h[16], 16);
  put16(&h[20], 1);  // PCM
  put16(&h[22], channels);
  put32(&h[24], rate_hz);
  put32(&h[28], rate_hz * bytes_per_frame);
  put16(&h[32], bytes_per_frame);
  put16(&h[34], 16);
  std::copy_n("data", 4, h.begin() + 36);
  put32(&h[40], data_bytes);
  return h;
}

// Samples as little-endian bytes.
void store_samples(uint8_t* out, const int16_t* samples, size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, samples, count * 2);
  } else {
    for (size_t i = 0; i < count; ++i)
      put16(out + 2 * i, static_cast<uint16_t>(samples[i]));
  }
}

}  // namespace

// Rounded down to whole frames: a limit of 10 bytes becomes 8, two frames.
WavWriter::WavWriter(uint64_t data_limit_bytes)
    : limit_bytes_(std::min(data_limit_bytes, max_data_bytes) /
                   bytes_per_frame * bytes_per_frame) {}

WavWriter::~WavWriter() { finish(); }

std::string WavWriter::open(const std::string& path, uint32_t rate_hz) {
  finish();
  rate_hz_ = rate_hz;
  stopped_ = failed_ = false;
  data_bytes_ = file_bytes_ = 0;
  buffered_ = 0;
  error_.clear();
  fd_ = create_output(path);
  if (fd_ < 0) return error_ = system_reason(errno);
  const auto h = header(rate_hz, 0);
  // Only a regular file is removed; a device or pipe given as the path stays.
  if (const WriteResult r = write_fully(fd_, h); r.error != 0) {
    // A file without its whole header would not be a WAV file.
    if (is_regular_file(fd_)) ::unlink(path.c_str());
    ::close(fd_);
    fd_ = -1;
    return error_ = system_reason(r.error);
  }
  if (!buffer_)
    buffer_ = std::make_unique_for_overwrite<uint8_t[]>(buffer_bytes);
  return "";
}

OutputEvent WavWriter::write(std::span<const int16_t> stereo) {
  if (fd_ < 0 || stopped_ || stereo.empty()) return OutputEvent::none;
  const int16_t* samples = stereo.data();
  uint64_t bytes = stereo.size() / 2 * bytes_per_frame;
  // Landing exactly on the limit is not full yet: with a limit of 8, two frames return none, and
  // the next frame finds no room and returns full.
  const bool full = bytes > limit_bytes_ - data_bytes_;
  if (full) bytes = limit_bytes_ - data_bytes_;
  while (bytes > 0) {
    const size_t n = static_cast<size_t>(
        std::min<uint64_t>(bytes, buffer_bytes - buffered_));
    store_samples(buffer_.get() + buffered_, samples, n / 2);
    samples += n / 2;
    buffered_ += n;
    data_bytes_ += n;
    bytes -= n;
    if (buffered_ == buffer_bytes && !flush()) return OutputEvent::failed;
  }
  if (!full) return OutputEvent::none;
  stopped_ = true;
  return flush() ? OutputEvent::full : OutputEvent::failed;
}

bool WavWriter::flush() {
  if (buffered_ > 0) {
    const WriteResult r = write_fully(fd_, {buffer_.get(), buffered_});
    // Counted before the error is looked at, so that fail() knows about a partial write.
    file_bytes_ += r.written;
    buffered_ = 0;
    if (r.error != 0) {
      fail(r.error);
      return false;
    }
  }
  if (!write_header()) return false;
  return true;
}

bool WavWriter::write_header() {
  const auto h = header(rate_hz_, static_cast<uint32_t>(file_bytes_));
  if (const WriteResult r = write_fully_at(fd_, h, 0); r.error != 0) {
    fail(r.error);
    return false;
  }
  return true;
}

void WavWriter::fail(int error) {
  if (failed_) return;
  failed_ = stopped_ = true;
  error_ = system_reason(error);
  // The file keeps the whole frames that reached it, and its header says so.
  const uint64_t whole = file_bytes_ / bytes_per_frame * bytes_per_frame;
  // With 10 bytes of sound in the file, whole is 8 and the file is cut to 44 + 8 = 52 bytes.
  if (whole != file_bytes_ &&
      ::ftruncate(fd_, static_cast<off_t>(header_bytes + whole)) != 0) {
    // A partial frame behind the data that the header gives is ignored.
  }
  file_bytes_ = data_bytes_ = whole;
  buffered_ = 0;
  const auto h = header(rate_hz_, static_cast<uint32_t>(whole));
  write_fully_at(fd_, h, 0);  // the first error is the one reported
}

std::string WavWriter::finish() {
  return finish_output(fd_, failed_, error_, [this] { flush(); });
}

}  // namespace host
