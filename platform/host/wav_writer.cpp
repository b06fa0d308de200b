#include "platform/host/wav_writer.h"

#include <algorithm>
#include <array>

namespace host {
namespace {

void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p + 2, v >> 16);
}

std::array<uint8_t, 44> header(uint32_t rate_hz, uint32_t data_bytes) {
  std::array<uint8_t, 44> h{};
  constexpr uint32_t channels = 2, bytes_per_frame = 4;
  std::copy_n("RIFF", 4, h.begin());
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

}  // namespace

WavWriter::~WavWriter() { finish(); }

std::string WavWriter::open(const std::string& path, uint32_t rate_hz) {
  finish();
  path_ = path;
  frames_ = 0;
  failed_ = false;
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return "cannot write the recording " + path;
  const auto h = header(rate_hz, 0);
  std::fwrite(h.data(), 1, h.size(), file_);
  return "";
}

void WavWriter::write(std::span<const int16_t> stereo) {
  if (file_ == nullptr || stereo.empty()) return;
  std::array<uint8_t, 4096> bytes;
  size_t done = 0;
  while (done < stereo.size()) {
    size_t n = 0;
    while (done < stereo.size() && n + 2 <= bytes.size()) {
      put16(&bytes[n], static_cast<uint16_t>(stereo[done++]));
      n += 2;
    }
    if (std::fwrite(bytes.data(), 1, n, file_) != n) failed_ = true;
  }
  frames_ += stereo.size() / 2;
}

std::string WavWriter::finish() {
  if (file_ == nullptr) return "";
  // A WAV holds at most 4 GB of data; a longer recording is cut there.
  const uint64_t bytes = frames_ * 4;
  const uint32_t data_bytes =
      bytes > 0xFFFFFFD0u ? 0xFFFFFFD0u : static_cast<uint32_t>(bytes);
  uint8_t size_fields[4];
  put32(size_fields, 36 + data_bytes);
  if (std::fseek(file_, 4, SEEK_SET) != 0 ||
      std::fwrite(size_fields, 1, 4, file_) != 4)
    failed_ = true;
  put32(size_fields, data_bytes);
  if (std::fseek(file_, 40, SEEK_SET) != 0 ||
      std::fwrite(size_fields, 1, 4, file_) != 4)
    failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return failed_ ? "cannot write the recording " + path_ : "";
}

}  // namespace host
