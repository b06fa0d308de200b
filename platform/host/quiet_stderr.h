// Standard error sent to /dev/null for a scope. SDL's back ends (ALSA,
// PulseAudio, Wayland, X11, Mesa) print their own complaints while devices
// are opened; the host says in one line what went wrong instead.
#pragma once

namespace host {

class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;  // the real standard error, -1 when nothing was moved
};

}  // namespace host
