/*
 * Ties one run of a program on the machine to the host's options: scripted and live input go in,
 * while console text, port trace, sound, screenshots and page text come out. The constructor wires
 * the machine's callbacks, run_program() opens the trace and page files and runs the program,
 * start_frame() does the work due at a retrace, and finish() closes the outputs and gives the exit
 * code. A failed output does not stop the run; it is printed and remembered in output_failed_,
 * which finish() turns into the exit code.
 */
#include "platform/host/session.h"

#include <cstdio>

#include "platform/host/png_writer.h"
#include "platform/host/screen_image.h"
#include "platform/host/signals.h"

namespace host {

void print_error(const std::string& message) {
  std::fprintf(stderr, "diskmag: %s\n", message.c_str());
}

machine::MachineConfig machine_config(const Options& options) {
  machine::MachineConfig config;
  config.mouse_present = !options.no_mouse;
  config.mouse_buttons = 3;  // left, right and middle
  config.vga_present = !options.no_vga;
  config.card_present = !options.no_card;
  config.cpu = options.cpu;
  config.v86 = options.v86;
  config.single_threaded = options.headless;  // no audio or timer thread
  // Without the option the configuration keeps the machine's own default.
  if (options.free_memory_paragraphs)
    config.free_paragraphs = *options.free_memory_paragraphs;
  return config;
}

Session::Session(const Options& options, std::vector<MouseEvent> mouse_events,
                 const MagazinePages* pages)
    : options_(options),
      mouse_events_(std::move(mouse_events)),
      pages_(pages),
      machine_(machine_config(options)),
      installer_(machine_),
      console_(Console::standard_output()) {
  // This callback and the others capture `this`, so the session must stay at its address while the
  // machine can call them.
  machine_.set_console_sink([this](const uint8_t* bytes, std::size_t count) {
    if (console_.write({bytes, count}) == OutputEvent::failed) {
      output_failed("cannot write the console to standard output: " +
                    console_.error() + "; the rest of it is dropped");
    }
  });
  machine_.set_service_observer([this](const machine::ServiceCall& call) {
    if (KeyMouse::reads_buttons(call)) mouse_.before_read(machine_.frames());
  });
  // Events of frame 0 are in effect before the program runs its first instruction.
  apply_mouse_events(0);
}

void Session::output_failed(std::string_view option, const std::string& path,
                            const std::string& reason,
                            std::string_view consequence) {
  output_failed(std::string(option) + ": cannot write " + path + ": " + reason +
                "; " + std::string(consequence));
}

void Session::output_failed(const std::string& message) {
  print_error(message);
  // Never reset, so one failure anywhere in the run decides the exit code.
  output_failed_ = true;
}

void Session::open_trace() {
  // The port observer is installed only once the file is open; a run without a trace has no
  // callback at each port access.
  if (options_.trace_ports.empty()) return;
  if (const std::string error = trace_.open(options_.trace_ports);
      !error.empty()) {
    output_failed("--trace-ports", options_.trace_ports, error,
                  "nothing traced");
    return;
  }
  machine_.set_port_observer([this](const machine::PortAccess& access) {
    if (trace_.record(access.timer_interrupts,
                      access.output ? PortDirection::out : PortDirection::in,
                      access.port, access.value,
                      access.width == 16) == OutputEvent::failed) {
      output_failed("--trace-ports", options_.trace_ports, trace_.error(),
                    "tracing stopped, the file ends at its last whole line");
    }
  });
}

std::string Session::recording_holds() const {
  char text[80];
  // 66,150 frames at 44,100 Hz read as "the first 1.50 s". The buffer bounds the text.
  std::snprintf(
      text, sizeof text, "the file holds the first %.2f s",
      static_cast<double>(recording_.frames_written()) / recording_.rate_hz());
  return text;
}

void Session::start_recording(uint32_t rate_hz) {
  if (options_.record_audio.empty()) return;
  if (const std::string error = recording_.open(options_.record_audio, rate_hz);
      !error.empty())
    output_failed("--record-audio", options_.record_audio, error,
                  "nothing recorded");
}

void Session::record_audio(std::span<const int16_t> stereo) {
  switch (recording_.write(stereo)) {
    case OutputEvent::none:
      break;
    case OutputEvent::failed:
      output_failed("--record-audio", options_.record_audio, recording_.error(),
                    "recording stopped, " + recording_holds());
      break;
    // A full WAV file is a limit reached, not a failed output: it is printed without setting
    // output_failed_, so the program's exit code stands.
    case OutputEvent::full:
      print_error("--record-audio: " + options_.record_audio +
                  " is as long as a WAV file can be; recording stopped, " +
                  recording_holds());
      break;
  }
}

// Order matters: input and screenshots come before the frame limit, so with a limit of 70 a
// screenshot asked for at frame 70 is still saved before the machine is switched off.
void Session::start_frame(uint64_t frame) {
  follow_pages(frame);
  apply_mouse_events(frame);
  take_screenshots(frame);
  if (options_.frames && frame >= *options_.frames) machine_.switch_off();
  check_signals();
}

void Session::check_signals() {
  // A stop request stays in force over many calls; the second test keeps it from switching off a
  // machine that is already off.
  if (stop_requested() && !machine_.switched_off()) machine_.switch_off();
}

void Session::set_window_buttons(uint16_t buttons) {
  window_buttons_ = buttons;
  apply_buttons();
}

void Session::apply_buttons() {
  // The script, the window and the page route each keep their own word, and the mouse sees the
  // union. With script 1 and window 2 it gets 3; when the window lets go it gets 1, so one
  // source's release cannot lift a button another still holds.
  mouse_.set_buttons(script_buttons_ | window_buttons_ | route_buttons_);
}

void Session::follow_pages(uint64_t frame) {
  // There may be no magazine, or no current page known yet.
  if (pages_ == nullptr || pages_->current_page == nullptr) return;
  if (!route_.done()) {
    const PageRoute::Mouse mouse =
        route_.at_frame(frame, *pages_->current_page, shows_pages(machine_));
    if (mouse.move) mouse_.move_pointer(mouse.x, mouse.y);
    // Only a change is passed on, so a button the route holds over several frames counts as one
    // press.
    if (mouse.buttons != route_buttons_) {
      route_buttons_ = mouse.buttons;
      apply_buttons();
    }
    if (route_.gave_up())
      print_error("--page: a click on the way to page " +
                  std::to_string(*options_.page) +
                  " changed nothing; the magazine stays at page " +
                  std::to_string(*pages_->current_page));
  }
  // Without --page-text nothing takes the pages: no look, no decoding.
  if (options_.page_text.empty()) return;
  // An empty result means there is no page to record at this frame.
  if (const std::optional<uint16_t> page = watch_.look(*pages_, machine_)) {
    if (page_text_.record(frame, *page,
                          tools::page_words(pages_->store, *page)) ==
        OutputEvent::failed)
      output_failed("--page-text", options_.page_text, page_text_.error(),
                    "the file holds the pages shown before");
  }
}

std::string Session::shown_page_words() const {
  // Words are given only while pages are on the screen, even if a current page is known.
  if (pages_ == nullptr || pages_->current_page == nullptr ||
      !shows_pages(machine_))
    return "";
  return tools::page_words(pages_->store, *pages_->current_page);
}

void Session::move_pointer(int x, int y) { mouse_.move_pointer(x, y); }

void Session::press_key(KeyAction action) { mouse_.press(action); }

// Applies the events due by `frame`, each once, as the index only moves forward. The list must be
// sorted by frame, because the loop stops at the first later event. With events at 3, 3 and 5,
// frame 4 takes both of the 3s, even if no call came for frame 3, and leaves the 5.
void Session::apply_mouse_events(uint64_t frame) {
  // Each press and release on its own, so that the driver sees a press and
  // a release of the same frame as a click.
  while (next_mouse_event_ < mouse_events_.size() &&
         mouse_events_[next_mouse_event_].frame <= frame) {
    const MouseEvent& event = mouse_events_[next_mouse_event_++];
    switch (event.action) {
      case MouseAction::move:
        mouse_.move_pointer(event.x, event.y);
        break;
      case MouseAction::press:
        script_buttons_ |= button_bit(event.button);
        apply_buttons();
        break;
      case MouseAction::release:
        script_buttons_ &= static_cast<uint16_t>(~button_bit(event.button));
        apply_buttons();
        break;
    }
  }
}

void Session::take_screenshots(uint64_t frame) {
  // The palette conversion is put off until a screenshot matches, then shared by all that name
  // this frame.
  bool converted = false;
  RgbImage image;
  for (const ScreenshotRequest& shot : options_.screenshots) {
    if (shot.frame != frame) continue;
    if (!converted) {
      to_rgb(machine_.vram(), machine_.dac(), image);
      converted = true;
    }
    if (const std::string error = write_png(shot.path, image); !error.empty())
      output_failed("--screenshot", shot.path, error, "not saved");
  }
}

void Session::open_page_text() {
  if (options_.page_text.empty()) return;
  if (const std::string error = page_text_.open(options_.page_text);
      !error.empty())
    output_failed("--page-text", options_.page_text, error, "no page written");
}

// The program ends by returning or by an exception thrown through it: ProgramExit carries its
// code, SwitchedOff means the machine was stopped. Other exceptions pass on to the caller. The
// counters stay 0 here; finish() fills them in.
RunReport Session::run_program(Program program) {
  open_trace();
  open_page_text();
  RunReport report;
  try {
    program();
    report.ended = RunEnd::exit;  // a program that returns ends with code 0
  } catch (const machine::ProgramExit& exit) {
    report.ended = RunEnd::exit;
    report.exit_code = exit.code;
  } catch (const machine::SwitchedOff&) {
    report.ended = RunEnd::switched_off;
  }
  return report;
}

int Session::finish(const RunReport& given) {
  RunReport report = given;
  report.frames = machine_.frames();
  report.timer_interrupts = machine_.timer_interrupts();
  report.bios_ticks = machine_.bios_ticks();
  // Detached before the trace is closed, so that no port access reaches a finished file.
  machine_.set_port_observer(nullptr);
  if (const std::string error = recording_.finish(); !error.empty())
    output_failed("--record-audio", options_.record_audio, error,
                  recording_holds());
  if (const std::string error = page_text_.finish(); !error.empty())
    output_failed("--page-text", options_.page_text, error,
                  "the file may lack its last pages");
  if (const std::string error = trace_.finish(); !error.empty())
    output_failed("--trace-ports", options_.trace_ports, error,
                  "the file ends at its last whole line");
  for (const ScreenshotRequest& shot : options_.screenshots) {
    // A frame up to the last one had its turn in take_screenshots(). A later one is only mentioned
    // and does not change the exit code.
    if (shot.frame <= report.frames) continue;
    print_error("--screenshot: retrace " + std::to_string(shot.frame) +
                " never came, the run ended after " +
                std::to_string(report.frames) + "; " + shot.path +
                " not saved");
  }
  if (!options_.report.empty()) {
    // Written after the other outputs are closed but before the exit code is chosen, so its own
    // failure counts too.
    if (const std::string error = write_report(options_.report, report);
        !error.empty())
      output_failed("--report", options_.report, error, "not saved");
  }
  // A failed output outranks the program's own code; a switched-off run otherwise gives 0.
  if (output_failed_) return exit_output_failed;
  return report.ended == RunEnd::exit ? report.exit_code : 0;
}

}  // namespace host
