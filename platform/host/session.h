// One run of a program on the machine, as both hosts do it: the machine built
// from the options, the console, the port trace, the mouse script, the
// screenshots, the frame limit, and how the run ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/console.h"
#include "platform/host/host.h"
#include "platform/host/key_mouse.h"
#include "platform/host/mouse_script.h"
#include "platform/host/options.h"
#include "platform/host/page_route.h"
#include "platform/host/page_text_log.h"
#include "platform/host/page_watch.h"
#include "platform/host/port_trace.h"
#include "platform/host/run_report.h"
#include "platform/host/wav_writer.h"
#include "platform/installed_machine.h"
#include "platform/machine/machine.h"

namespace host {

machine::MachineConfig machine_config(const Options& options);

class Session {
 public:
  // `pages`: the magazine's pages, when the program is the magazine (for
  // --page, --page-text and the copy key); nullptr for another program.
  Session(const Options& options, std::vector<MouseEvent> mouse_events,
          const MagazinePages* pages = nullptr);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  machine::Machine& machine() { return machine_; }
  const Options& options() const { return options_; }

  // The frame hook's common part, at the start of retrace `frame`: the mouse
  // script's events, the screenshots, the frame limit and the signals.
  void start_frame(uint64_t frame);
  // --page: the clicks that open the magazine at its page, followed from
  // the first retrace of mode 13h on.
  void set_route(PageRoute route) { route_ = std::move(route); }
  // The route's page is on show and revealed (at once without one): the
  // reader may see the screen from here on.
  bool page_reached() const { return route_.done(); }
  // The text of the page on show (UTF-8, a line each); "" while the program
  // shows no pages, or for a program that is not the magazine.
  std::string shown_page_words() const;

  // Switches the machine off when a signal asked for it.
  void check_signals();
  // The window's buttons, held together with the script's; call it at every
  // press and release.
  void set_window_buttons(uint16_t buttons);
  // The window's pointer, in screen pixels.
  void move_pointer(int x, int y);
  // A key of keys.h, as a click of the emulated mouse.
  void press_key(KeyAction action);

  // --record-audio: creates the file, at the card's rate (the headless host,
  // before the program runs); then the card's output, frame by frame.
  void start_recording(uint32_t rate_hz);
  void record_audio(std::span<const int16_t> stereo);

  // Opens the port trace and runs the program until it exits or the machine
  // is switched off.
  RunReport run_program(Program program);

  // An output the host writes by itself (the window's screenshot key) that
  // failed: "diskmag: MESSAGE", and the run ends with exit_output_failed.
  void output_failed(const std::string& message);

  // Writes the report and closes the outputs; returns the exit status (the
  // host stops whatever still drives the machine's time first).
  int finish(const RunReport& report);

 private:
  void apply_mouse_events(uint64_t frame);
  void apply_buttons();
  // The route's clicks, and the page that began to show for --page-text.
  void follow_pages(uint64_t frame);
  void take_screenshots(uint64_t frame);
  void open_trace();
  void open_page_text();
  // "diskmag: OPTION: cannot write PATH: REASON; CONSEQUENCE"; the run goes
  // on and ends with exit_output_failed.
  void output_failed(std::string_view option, const std::string& path,
                     const std::string& reason, std::string_view consequence);
  std::string recording_holds() const;

  Options options_;
  std::vector<MouseEvent> mouse_events_;
  size_t next_mouse_event_ = 0;
  uint16_t script_buttons_ = 0;
  uint16_t window_buttons_ = 0;
  uint16_t route_buttons_ = 0;
  const MagazinePages* pages_ = nullptr;
  PageRoute route_;
  PageWatch watch_;
  PageTextLog page_text_;
  machine::Machine machine_;
  machine::Installer installer_;
  KeyMouse mouse_{machine_};
  Console console_;
  PortTrace trace_;
  WavWriter recording_;
  // Set from the program's thread and from the one that delivers interrupts.
  std::atomic<bool> output_failed_{false};
};

// Prints "diskmag: <message>" on standard error.
void print_error(const std::string& message);

}  // namespace host
