// A 16-bit stereo PCM WAV file, written as the frames come in large buffers.
// The header is written first and its sizes are brought up to date after
// every buffer written, from the bytes really in the file: whatever ends the
// run (a failed write, a full disk, a signal, a crash), the file is a valid
// WAV of the frames it holds.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/host/output_file.h"

namespace host {

class WavWriter {
 public:
  // The most sound a WAV file can hold: whole frames, with the RIFF size
  // (36 + data bytes) in 32 bits.
  static constexpr uint64_t max_data_bytes = (0xFFFFFFFFull - 36) / 4 * 4;
  static constexpr size_t buffer_bytes = 1 << 20;

  // `data_limit_bytes`: where the recording stops (whole frames), below the
  // format's own limit for tests.
  explicit WavWriter(uint64_t data_limit_bytes = max_data_bytes);
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter();

  // Creates the file with its header; "" or the system's reason (and no file
  // is left behind).
  std::string open(const std::string& path, uint32_t rate_hz);
  // Appends interleaved left, right frames. After Failed or Full it takes
  // nothing more.
  OutputEvent write(std::span<const int16_t> stereo);
  // Writes what is buffered and the sizes, and closes; "" or the reason of
  // a failure that happened here (a failure reported by write() is not
  // repeated). Called by the destructor too.
  std::string finish();

  // Frames taken so far (after a failure: those in the file).
  uint64_t frames_written() const { return data_bytes_ / 4; }
  uint32_t rate_hz() const { return rate_hz_; }
  const std::string& error() const { return error_; }

 private:
  bool flush();          // false: failed
  bool write_header();   // false: failed
  void fail(int error);  // keeps the whole frames in the file

  uint64_t limit_bytes_;
  int fd_ = -1;
  uint32_t rate_hz_ = 0;
  bool stopped_ = false;  // failed or full: nothing more is taken
  bool failed_ = false;
  uint64_t data_bytes_ = 0;  // taken: in the file and in the buffer
  uint64_t file_bytes_ = 0;  // sound data in the file
  std::unique_ptr<uint8_t[]> buffer_;
  size_t buffered_ = 0;
  std::string error_;
};

}  // namespace host
