#include "platform/host/headless_host.h"

#include "platform/host/wav_writer.h"

namespace host {
namespace {

// The card's output at 30,870 Hz (20 active voices): frames of any other
// length, such as those before the program has set the card up, are left out.
constexpr uint32_t recorded_frame_ticks = 1600;
constexpr uint32_t recorded_rate_hz =
    static_cast<uint32_t>(machine::ticks_per_second / recorded_frame_ticks);

class Recorder final : public machine::AudioSink {
 public:
  explicit Recorder(WavWriter& wav) : wav_(wav) {}
  void write(const int16_t* stereo, uint32_t frames,
             uint32_t frame_ticks) override {
    if (frame_ticks == recorded_frame_ticks) wav_.write({stereo, frames * 2u});
  }

 private:
  WavWriter& wav_;
};

}  // namespace

int run_headless(Session& session, Program program) {
  machine::Machine& machine = session.machine();
  WavWriter wav;
  Recorder recorder(wav);
  if (!session.options().record_audio.empty()) {
    if (const std::string error =
            wav.open(session.options().record_audio, recorded_rate_hz);
        !error.empty()) {
      print_error(error);
      return 1;
    }
    machine.set_audio_sink(&recorder);
  }
  machine.set_frame_hook([&session](uint64_t frame) { session.start_frame(frame); });
  const RunReport report = session.run_program(program);
  machine.set_audio_sink(nullptr);
  machine.set_frame_hook(nullptr);
  const std::string wav_error = wav.finish();
  if (!wav_error.empty()) print_error(wav_error);
  const int status = session.finish(report);
  return status == 0 && !wav_error.empty() ? 1 : status;
}

}  // namespace host
