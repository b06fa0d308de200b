#include "platform/host/headless_host.h"

namespace host {
namespace {

// The card's output at 30,870 Hz (20 active voices): frames of any other
// length, such as those before the program has set the card up, are left out.
constexpr uint32_t recorded_frame_ticks = 1600;
constexpr uint32_t recorded_rate_hz =
    static_cast<uint32_t>(machine::ticks_per_second / recorded_frame_ticks);

class Recorder final : public machine::AudioSink {
 public:
  explicit Recorder(Session& session) : session_(session) {}
  void write(const int16_t* stereo, uint32_t frames,
             uint32_t frame_ticks) override {
    if (frame_ticks == recorded_frame_ticks)
      session_.record_audio({stereo, frames * 2u});
  }

 private:
  Session& session_;
};

}  // namespace

int run_headless(Session& session, Program program) {
  machine::Machine& machine = session.machine();
  Recorder recorder(session);
  if (!session.options().record_audio.empty()) {
    session.start_recording(recorded_rate_hz);
    machine.set_audio_sink(&recorder);
  }
  machine.set_frame_hook(
      [&session](uint64_t frame) { session.start_frame(frame); });
  const RunReport report = session.run_program(program);
  machine.set_audio_sink(nullptr);
  machine.set_frame_hook(nullptr);
  return session.finish(report);
}

}  // namespace host
