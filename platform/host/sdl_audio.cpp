/*
 * Plays an AudioSource through an SDL device whose callback does the work: it asks the source for
 * its rate, renders the card frames the conversion stream still lacks, and copies the converted
 * sound out. The calls go open, start, close; the device opens paused, so the fields the callback
 * reads are set before it first runs. The source is borrowed and must outlive the open device.
 */
#include "platform/host/sdl_audio.h"

#include <algorithm>
#include <cstring>

#include "platform/host/quiet_stderr.h"
#include "platform/host/sdl_library.h"

namespace host {
namespace {

// Device buffer: 1,024 frames, 21.3 ms at 48 kHz (SDL may give another size;
// card-to-speaker is about that plus the converter's own few frames).
constexpr int device_buffer_request = 1024;
constexpr uint32_t chunk_frames = 1024;  // card frames rendered at a time

}  // namespace

SdlAudio::~SdlAudio() { close(); }

std::string SdlAudio::open(AudioSource& source) {
  close();
  if (const std::string error = load_sdl(); !error.empty()) return error;
  const SdlLibrary& s = sdl();
  QuietStderr quiet;
  if (s.InitSubSystem(SDL_INIT_AUDIO) != 0)
    return std::string("no audio: ") + s.GetError();
  // Set before the device is opened, so that close() also undoes the subsystem's start when the
  // device fails.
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
  // Only the rate may differ from the request; SDL converts format and channels itself, so a frame
  // stays 4 bytes in the callback.
  device_ = s.OpenAudioDevice(nullptr, 0, &want, &have,
                              SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    // Copied before close(), whose SDL calls could replace the message.
    const std::string error = std::string("no audio device: ") + s.GetError();
    close();
    return error;
  }
  device_rate_hz_ = static_cast<uint32_t>(have.freq);
  scratch_.resize(chunk_frames * 2);
  return "";
}

void SdlAudio::start() {
  if (device_ != 0) sdl().PauseAudioDevice(device_, 0);
}

void SdlAudio::close() {
  if (!audio_started_) return;
  const SdlLibrary& s = sdl();
  QuietStderr quiet;
  // The callback uses stream_, so the device must be gone before the stream is freed.
  if (device_ != 0) s.CloseAudioDevice(device_);  // waits for the callback
  device_ = 0;
  if (stream_ != nullptr) s.FreeAudioStream(stream_);
  stream_ = nullptr;
  stream_rate_hz_ = 0;
  s.QuitSubSystem(SDL_INIT_AUDIO);
  audio_started_ = false;
}

void SdlAudio::callback(void* self, uint8_t* stream, int length) {
  static_cast<SdlAudio*>(self)->fill(reinterpret_cast<int16_t*>(stream),
                                     static_cast<uint32_t>(length) / 4);
}

void SdlAudio::fill(int16_t* out, uint32_t frames) {
  const SdlLibrary& s = sdl();
  const int wanted_bytes = static_cast<int>(frames * 4);
  // Bounded, so a converter that takes no more input cannot hang the device.
  for (int round = 0; round < 64; ++round) {
    // Asked again each round, since rendering can change the card's rate.
    const uint32_t rate = source_->frame_rate_hz();
    if (rate == 0) break;
    if (stream_ == nullptr || rate != stream_rate_hz_) {
      // A new card rate: what the old stream still holds is dropped.
      if (stream_ != nullptr) s.FreeAudioStream(stream_);
      stream_ =
          s.NewAudioStream(AUDIO_S16SYS, 2, static_cast<int>(rate),
                           AUDIO_S16SYS, 2, static_cast<int>(device_rate_hz_));
      stream_rate_hz_ = rate;
      if (stream_ == nullptr) break;
    }
    const int available = s.AudioStreamAvailable(stream_);
    if (available >= wanted_bytes) break;
    const uint64_t missing =
        static_cast<uint64_t>(wanted_bytes - available) / 4;
    // For 1,024 missing device frames at 48,000 Hz and a card at 22,050 Hz this is 470 + 1 = 471.
    // The extra frame keeps a small shortage from rounding down to no progress.
    const uint32_t card_frames = static_cast<uint32_t>(
        std::min<uint64_t>(chunk_frames, missing * rate / device_rate_hz_ + 1));
    source_->render(scratch_.data(), card_frames);
    s.AudioStreamPut(stream_, scratch_.data(),
                     static_cast<int>(card_frames * 4));
  }
  const int got =
      stream_ != nullptr ? s.AudioStreamGet(stream_, out, wanted_bytes) : 0;
  // A failed get returns -1 and counts as 0 bytes; whatever is short becomes silence.
  if (got < wanted_bytes) {
    std::memset(reinterpret_cast<uint8_t*>(out) + std::max(got, 0), 0,
                static_cast<size_t>(wanted_bytes - std::max(got, 0)));
  }
}

}  // namespace host
