// The card's output on the host's audio device. SDL's own SDL_AudioStream
// converts the card's rate to the device's; the device's callback pulls the
// card frames it needs from the source, so the source runs on the audio clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _SDL_AudioStream;

namespace host {

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // The rate of the frames `render` gives now.
  virtual uint32_t frame_rate_hz() = 0;
  // Called on the audio thread: `frames` stereo frames, left then right.
  virtual void render(int16_t* stereo, uint32_t frames) = 0;
};

class SdlAudio {
 public:
  SdlAudio() = default;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;
  ~SdlAudio();

  // Opens the device, paused. Returns "" or why there is no device.
  std::string open(AudioSource& source);
  // Starts the callback.
  void start();
  // Stops the callback and closes the device; the source is no longer called
  // once this returns.
  void close();

 private:
  static void callback(void* self, uint8_t* stream, int length);
  void fill(int16_t* out, uint32_t frames);

  AudioSource* source_ = nullptr;
  uint32_t device_ = 0;
  uint32_t device_rate_hz_ = 0;
  _SDL_AudioStream* stream_ = nullptr;
  uint32_t stream_rate_hz_ = 0;
  std::vector<int16_t> scratch_;
  bool audio_started_ = false;
};

}  // namespace host
