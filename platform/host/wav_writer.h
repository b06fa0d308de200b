// A 16-bit stereo PCM WAV file, written as the frames come; the sizes in the
// header are filled in when the file is finished.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace host {

class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter();

  // Returns "" or an error naming the file.
  std::string open(const std::string& path, uint32_t rate_hz);
  // Interleaved left, right.
  void write(std::span<const int16_t> stereo);
  // Writes the sizes; returns "" or an error. Called by the destructor too.
  std::string finish();

  uint64_t frames_written() const { return frames_; }

 private:
  FILE* file_ = nullptr;
  std::string path_;
  uint64_t frames_ = 0;
  bool failed_ = false;
};

}  // namespace host
