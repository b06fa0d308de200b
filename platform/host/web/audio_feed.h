// The card's line output as an audio output plays it: frames at the output's
// rate, with machine time moved on by exactly as much as they last.
//
// The machine renders the card frame by frame (its interrupts fall at exact
// frame positions); this feed collects those frames and resamples them
// linearly to the output rate. Where the two rates are equal (the magazine's
// card runs at 30,870 Hz, and the page asks the browser for that rate), each
// output frame is one card frame, unchanged.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine/machine.h"

namespace host::web {

class AudioFeed final : public machine::AudioSink {
 public:
  explicit AudioFeed(uint32_t output_rate_hz);

  // Renders `frames` output frames in -1..1 into `out`, the left channel's
  // `frames` samples and then the right's (as the browser plays them),
  // letting machine time pass as far as they reach. The feed must be the
  // machine's audio sink.
  void render(machine::Machine& machine, float* out, uint32_t frames);

  uint32_t output_rate_hz() const { return rate_hz_; }

  // AudioSink: the frames the machine rendered while time passed.
  void write(const int16_t* stereo, uint32_t frames,
             uint32_t frame_ticks) override;

 private:
  struct CardFrame {
    int16_t left = 0;
    int16_t right = 0;
    uint32_t ticks = 0;  // its length
  };

  std::size_t available() const { return frames_.size() - head_; }
  // Lets the machine render at least one more card frame.
  void pull(machine::Machine& machine, uint32_t output_frames_left);
  void drop_first();

  uint32_t rate_hz_;
  std::vector<CardFrame> frames_;
  std::size_t head_ = 0;
  // How far the next output frame lies into the first card frame, in
  // ticks x output rate (so one output frame is ticks_per_second of it).
  uint64_t phase_ = 0;
};

}  // namespace host::web
