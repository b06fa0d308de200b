#include "platform/host/web/audio_feed.h"

#include <algorithm>

namespace host::web {

AudioFeed::AudioFeed(uint32_t output_rate_hz)
    : rate_hz_(std::max<uint32_t>(output_rate_hz, 1)) {}

void AudioFeed::write(const int16_t* stereo, uint32_t frames,
                      uint32_t frame_ticks) {
  for (uint32_t i = 0; i < frames; ++i) {
    frames_.push_back({stereo[2 * i], stereo[2 * i + 1], frame_ticks});
  }
}

void AudioFeed::pull(machine::Machine& machine, uint32_t output_frames_left) {
  // The time the rest of this request lasts, at least one frame's worth.
  const uint64_t ticks = std::max<uint64_t>(
      uint64_t{output_frames_left} * machine::ticks_per_second / rate_hz_, 1);
  machine.advance_to(machine.now_ticks() + ticks);
}

void AudioFeed::drop_first() {
  const uint32_t ticks = frames_[head_].ticks;
  if (++head_ * 2 >= frames_.size()) {
    frames_.erase(frames_.begin(),
                  frames_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
  // Where the card changes its frame length (at its set-up), the output grid
  // starts again on the new frame, so equal rates copy frame for frame.
  if (available() > 0 && frames_[head_].ticks != ticks) phase_ = 0;
}

void AudioFeed::render(machine::Machine& machine, float* out, uint32_t frames) {
  constexpr float scale = 1.0f / 32768.0f;
  for (uint32_t i = 0; i < frames; ++i) {
    while (available() < 2) pull(machine, frames - i);
    const CardFrame& a = frames_[head_];
    const CardFrame& b = frames_[head_ + 1];
    const uint64_t span = uint64_t{a.ticks} * rate_hz_;
    const float t = static_cast<float>(phase_) / static_cast<float>(span);
    out[i] = (a.left + (b.left - a.left) * t) * scale;
    out[frames + i] = (a.right + (b.right - a.right) * t) * scale;
    phase_ += machine::ticks_per_second;
    while (phase_ >= uint64_t{frames_[head_].ticks} * rate_hz_) {
      phase_ -= uint64_t{frames_[head_].ticks} * rate_hz_;
      drop_first();
      while (available() < 2) pull(machine, frames - i);
    }
  }
}

}  // namespace host::web
