#include "platform/host/window_host.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/host/numbered_file.h"
#include "platform/host/png_writer.h"
#include "platform/host/screen_image.h"
#include "platform/host/sdl_audio.h"
#include "platform/host/sdl_window.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

uint64_t ticks_since(Clock::time_point start) {
  const auto ns = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start)
          .count());
  // 49,392 ticks a millisecond, in two steps so nothing overflows.
  return ns / 1'000'000 * machine::ticks_per_ms +
         ns % 1'000'000 * machine::ticks_per_ms / 1'000'000;
}

// Longest sleep between looks at the signals.
constexpr uint64_t max_sleep_ms = 20;

// The display follows the wall clock; while the program waits for it, the
// main thread sleeps in the window's event queue.
//
// Until --page's clicks have brought the magazine to its page, the display
// follows machine time instead, as headless, and nothing is shown: the
// reader's first picture is that page. The wall clock then takes over from
// the machine time reached.
class WindowClock final : public machine::VideoClock {
 public:
  WindowClock(Session& session, SdlWindow& window, Clock::time_point start)
      : session_(session),
        window_(window),
        start_(start),
        on_wall_clock_(session.page_reached()) {}

  uint64_t now_ticks() override {
    if (!on_wall_clock_) return session_.machine().now_ticks();
    return start_ticks_ + ticks_since(start_);
  }

  // The display goes over to the wall clock from the machine time reached;
  // returns the moment it did.
  Clock::time_point go_on_wall_clock() {
    start_ticks_ = session_.machine().now_ticks();
    start_ = Clock::now();
    on_wall_clock_ = true;
    return start_;
  }
  bool on_wall_clock() const { return on_wall_clock_; }

  // No spinning: the VGA reports a retrace that began since the program's
  // last poll even when its pulse is over, so a late wake-up misses nothing.
  // A wait of a millisecond or more (the displayed part of the frame) sleeps
  // whole milliseconds, rounded up: the edge it waits for may pass by up to
  // one, which often merges it with the next (blanking and retrace start lie
  // 0.38 ms apart). Then the window's events are handled, so that the
  // program's read of the mouse after the retrace sees them. Shorter waits,
  // inside the blanking, are one precise sleep and leave the events for the
  // next frame. A frame costs about three wake-ups and one look at the event
  // queue.
  void wait_until(uint64_t tick) override {
    if (!on_wall_clock_) {
      session_.machine().advance_to(tick);
      handle_input(0);
      return;
    }
    const uint64_t now = now_ticks();
    if (tick <= now) return;
    const uint64_t wait_us =
        (tick - now) * 1'000'000 / machine::ticks_per_second;
    if (wait_us >= 1'000) {
      std::this_thread::sleep_for(std::chrono::milliseconds(
          std::min<uint64_t>((wait_us + 999) / 1'000, max_sleep_ms)));
      handle_input(0);
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(wait_us));
      session_.check_signals();
    }
  }

  void handle_input(int timeout_ms) {
    const WindowInput& input = window_.poll(timeout_ms);
    if (input.moved) session_.move_pointer(input.position.x, input.position.y);
    // Every press and release on its own: the machine's driver keeps a press
    // for the program's next read even when its release came with it.
    for (const uint16_t buttons : input.button_changes)
      session_.set_window_buttons(buttons);
    for (const KeyAction key : input.keys) session_.press_key(key);
    if (input.redraw) redraw_ = true;
    for (int i = 0; i < input.screenshots; ++i) save_screenshot();
    for (int i = 0; i < input.copies; ++i) copy_page_text();
    if (input.close && !session_.machine().switched_off())
      session_.machine().switch_off();
    session_.check_signals();
  }

  // At each retrace start: the screen through the palette, when it changed.
  void present() {
    const bool changed =
        watch_.take(session_.machine().vram(), session_.machine().dac());
    if (!changed && !redraw_) return;
    to_argb(watch_.pixels(), watch_.dac(), argb_.data());
    window_.present(argb_.data());
    redraw_ = false;
  }

  // The copy key: the text of the page on show, as the clipboard's text.
  void copy_page_text() {
    const std::string words = session_.shown_page_words();
    if (words.empty()) return;
    if (const std::string error = window_.copy_text(words); !error.empty())
      print_error("copy: " + error);
  }

  // The screenshot key: what the window shows, as the next free
  // tormiel-NNN.png of the current folder.
  void save_screenshot() {
    const NumberedFile file = create_numbered_file("", "tormiel", ".png");
    if (!file.error.empty()) {
      session_.output_failed("screenshot key: " + file.error + "; not saved");
      return;
    }
    RgbImage image;
    to_rgb(watch_.pixels(), watch_.dac(), image);
    if (const std::string error = write_png(file.path, image); !error.empty()) {
      std::remove(file.path.c_str());
      session_.output_failed("screenshot key: cannot write " + file.path +
                             ": " + error + "; not saved");
      return;
    }
    print_error("screenshot saved as " + file.path);
  }

 private:
  Session& session_;
  SdlWindow& window_;
  Clock::time_point start_;
  uint64_t start_ticks_ = 0;  // machine time when the wall clock took over
  bool on_wall_clock_ = true;
  bool redraw_ = true;
  ScreenWatch watch_;
  std::vector<uint32_t> argb_ = std::vector<uint32_t>(screen_pixels);
};

class MachineAudio final : public AudioSource {
 public:
  explicit MachineAudio(machine::Machine& machine) : machine_(machine) {}
  uint32_t frame_rate_hz() override {
    return static_cast<uint32_t>(machine::ticks_per_second /
                                 machine_.frame_ticks());
  }
  void render(int16_t* stereo, uint32_t frames) override {
    machine_.render_audio(stereo, frames);
  }

 private:
  machine::Machine& machine_;
};

// Without an audio device the machine's time follows the wall clock, in
// steps of about an audio device's buffer: the timer's interrupts come in
// bursts as they do on the audio clock, with a hundred wake-ups a second
// instead of a thousand.
constexpr auto timer_step = std::chrono::milliseconds(10);

class TimerThread {
 public:
  TimerThread(machine::Machine& machine, Clock::time_point start,
              uint64_t start_ticks)
      : thread_([this, &machine, start, start_ticks] {
          while (!stop_.load()) {
            std::this_thread::sleep_for(timer_step);
            machine.advance_to(start_ticks + ticks_since(start));
          }
        }) {}
  ~TimerThread() { stop(); }
  void stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

int run_window(Session& session, Program program) {
  machine::Machine& machine = session.machine();
  SdlWindow window;
  if (const std::string error =
          window.open(session.options().scale, session.options().fullscreen);
      !error.empty()) {
    print_error(error);
    return 1;
  }
  if (window.scale() < session.options().scale) {
    print_error("--scale " + std::to_string(session.options().scale) +
                " is larger than the desktop; the window opens at scale " +
                std::to_string(window.scale()));
  }
  // The display's clock starts once the devices are open, as the program
  // does.
  MachineAudio source(machine);
  SdlAudio audio;
  const std::string audio_error = audio.open(source);
  const Clock::time_point start = Clock::now();
  WindowClock clock(session, window, start);
  machine.set_video_clock(&clock);
  if (!audio_error.empty()) print_error(audio_error + "; running silent");
  // Time's source: the audio device, or without one a thread on the wall
  // clock; both from where the machine is when the reader first sees it.
  std::unique_ptr<TimerThread> timer;
  const auto start_time = [&](Clock::time_point from) {
    if (audio_error.empty()) {
      audio.start();
    } else {
      timer = std::make_unique<TimerThread>(machine, from, machine.now_ticks());
    }
  };
  machine.set_frame_hook([&](uint64_t frame) {
    session.start_frame(frame);
    if (!clock.on_wall_clock()) {
      if (!session.page_reached()) return;
      start_time(clock.go_on_wall_clock());
    }
    clock.present();
  });
  if (clock.on_wall_clock()) start_time(start);

  const RunReport report = session.run_program(program);
  // Nothing drives the machine's time from here on.
  audio.close();
  if (timer) timer->stop();
  machine.set_frame_hook(nullptr);
  machine.set_video_clock(nullptr);
  return session.finish(report);
}

}  // namespace host
