#include "platform/host/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Device buffer: about 10 ms at 48 kHz, so card-to-speaker stays well under
// 30 ms with the converter's own few frames.
constexpr int device_buffer_request = 512;
constexpr uint32_t chunk_frames = 1024;  // card frames rendered at a time

}  // namespace

SdlAudio::~SdlAudio() { close(); }

std::string SdlAudio::open(AudioSource& source) {
  close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return std::string("no audio: ") + SDL_GetError();
  audio_started_ = true;
  source_ = &source;
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = device_buffer_request;
  want.callback = &SdlAudio::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    const std::string error = std::string("no audio device: ") + SDL_GetError();
    close();
    return error;
  }
  device_rate_hz_ = static_cast<uint32_t>(have.freq);
  device_buffer_frames_ = have.samples;
  scratch_.resize(chunk_frames * 2);
  return "";
}

void SdlAudio::start() {
  if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

void SdlAudio::close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for the callback
  device_ = 0;
  if (stream_ != nullptr) SDL_FreeAudioStream(stream_);
  stream_ = nullptr;
  stream_rate_hz_ = 0;
  if (audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio_started_ = false;
}

void SdlAudio::callback(void* self, uint8_t* stream, int length) {
  static_cast<SdlAudio*>(self)->fill(reinterpret_cast<int16_t*>(stream),
                                     static_cast<uint32_t>(length) / 4);
}

void SdlAudio::fill(int16_t* out, uint32_t frames) {
  const int wanted_bytes = static_cast<int>(frames * 4);
  // Bounded, so a converter that takes no more input cannot hang the device.
  for (int round = 0; round < 64; ++round) {
    const uint32_t rate = source_->frame_rate_hz();
    if (rate == 0) break;
    if (stream_ == nullptr || rate != stream_rate_hz_) {
      // A new card rate: what the old stream still holds is dropped.
      if (stream_ != nullptr) SDL_FreeAudioStream(stream_);
      stream_ = SDL_NewAudioStream(AUDIO_S16SYS, 2, static_cast<int>(rate),
                                   AUDIO_S16SYS, 2,
                                   static_cast<int>(device_rate_hz_));
      stream_rate_hz_ = rate;
      if (stream_ == nullptr) break;
    }
    const int available = SDL_AudioStreamAvailable(stream_);
    if (available >= wanted_bytes) break;
    const uint64_t missing = static_cast<uint64_t>(wanted_bytes - available) / 4;
    const uint32_t card_frames = static_cast<uint32_t>(std::min<uint64_t>(
        chunk_frames, missing * rate / device_rate_hz_ + 1));
    source_->render(scratch_.data(), card_frames);
    SDL_AudioStreamPut(stream_, scratch_.data(),
                       static_cast<int>(card_frames * 4));
  }
  const int got = stream_ != nullptr ? SDL_AudioStreamGet(stream_, out, wanted_bytes) : 0;
  if (got < wanted_bytes) {
    std::memset(reinterpret_cast<uint8_t*>(out) + std::max(got, 0), 0,
                static_cast<size_t>(wanted_bytes - std::max(got, 0)));
  }
}

}  // namespace host
