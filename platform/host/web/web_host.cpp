// The web host: the magazine on the emulated PC inside a browser tab.
//
// One thread per instance: the audio worklet's (audio_worklet.js), where the
// browser's output plays, or the page's own (page.js) where it does not.
// Rendering sound is what moves machine time, so the 1 kHz timer, the music
// and the display's retraces all follow the audio clock, in a hidden tab
// too (or the wall clock, silent, while there is no output). The program
// runs until it waits for a retrace that machine time has not reached;
// there it is suspended (ASYNCIFY) and the caller goes on. The sound that
// carries time past that retrace wakes it again. At each retrace the screen
// is looked at, and only a changed one is handed on to be shown, so a page
// being read costs the browser no frames and, in the worklet, no messages.
//
// The page's side of the calls below is `Module.webHost` (machine_run.js);
// the exports are called between the program's waits.
#include <emscripten.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/content.h"
#include "content/embedded.h"
#include "display/navigation.h"
#include "frame/frame.h"
#include "platform/host/console.h"
#include "platform/host/key_mouse.h"
#include "platform/host/keys.h"
#include "platform/host/page_route.h"
#include "platform/host/page_watch.h"
#include "platform/host/web/audio_feed.h"
#include "platform/host/web/web_screen.h"
#include "platform/installed_machine.h"
#include "platform/machine/machine.h"
#include "tools/module_check.h"

namespace {

// --- The page's side
// ----------------------------------------------------------

// Console text as UTF-8, the Mazovia glyphs of a Polish PC's text screen
// (host/console.h); the bytes the DOS console acts on (LF, CR, BS, TAB, BEL)
// stay as they are.
EM_JS(void, page_console_write, (const char* utf8, int length),
      { Module.webHost.consoleWrite(UTF8ToString(utf8, length)); });
// INT 10h set mode: 0x03 or 0x13, with bit 7 when the screen is kept.
EM_JS(void, page_video_mode, (int mode), { Module.webHost.videoMode(mode); });
// The program is suspended in these two until the page calls the `wakeUp`
// it was handed, which runs it on to its next wait before it returns (so
// the program's work between two waits is done within that call, on the
// page's thread or the audio thread, wherever the machine runs).
//
// Before the text screen gives way to mode 13h: until its lines have been on
// show for a moment, as on a PC, where loading the music takes that long.
EM_JS(void, page_hold_text_screen, (), {
  Asyncify.handleSleep(
      function(wakeUp) { Module.webHost.holdTextScreen(wakeUp); });
});
// The program waits for machine time to pass: woken by the page when the
// sound it rendered has carried time far enough (or to switch it off).
EM_JS(void, page_wait_for_time, (), {
  Asyncify.handleSleep(
      function(wakeUp) { Module.webHost.waitForTime(wakeUp); });
});
// The screen changed at retrace `frame`: its pixels are at web_screen_rgba()
// for the page's next animation frame.
EM_JS(void, page_screen_changed, (double frame),
      { Module.webHost.screenChanged(frame); });
// A page began to show: its number, its text (UTF-8, a line each) and its
// place ("Contents 1/2", or the article's title, author and n/m).
EM_JS(void, page_shown, (int page, const char* words, const char* label), {
  Module.webHost.pageShown(page, UTF8ToString(words), UTF8ToString(label));
});
// 0: the program exited with `code`; 1: the machine was switched off.
EM_JS(void, page_program_ended, (int how, int code),
      { Module.webHost.programEnded(how, code); });

// --- The host ---------------------------------------------------------------

// The magazine's page store and page variable, as this build places them.
const host::MagazinePages magazine_pages{
    {{content::embedded::text_bytes, content::embedded::text_size},
     content::page_table,
     content::contents_links},
    &display::page_variables.current_page};

// The display follows machine time, which only the audio moves on. While
// the clicks to the page the address names are under way, the program does
// not wait for the audio: machine time moves on at once, its sound is
// dropped, and nothing is shown, so the reader's first picture is that page.
class AudioPacedClock final : public machine::VideoClock {
 public:
  AudioPacedClock(machine::Machine& machine, const host::PageRoute& route)
      : machine_(machine), route_(route) {}

  uint64_t now_ticks() override { return machine_.now_ticks(); }

  void wait_until(uint64_t tick) override {
    if (machine_.now_ticks() >= tick) return;
    if (!route_.done()) {
      machine_.advance_to(tick);
      return;
    }
    wake_tick_ = tick;
    waiting_ = true;
    page_wait_for_time();
    waiting_ = false;
  }

  // Has time reached what the program waits for?
  bool wake_due() const {
    return waiting_ && machine_.now_ticks() >= wake_tick_;
  }

 private:
  machine::Machine& machine_;
  const host::PageRoute& route_;
  uint64_t wake_tick_ = 0;
  bool waiting_ = false;
};

machine::MachineConfig web_machine_config() {
  machine::MachineConfig config;
  config.mouse_buttons = 3;  // left, right and middle
  config.single_threaded =
      true;  // one thread, the worklet's or the page's, does it all
  return config;
}

// Largest audio request the page makes at once.
constexpr uint32_t max_audio_frames = 8192;

struct WebHost {
  WebHost(uint32_t output_rate_hz, host::PageRoute start_route)
      : machine(web_machine_config()),
        installer(machine),
        route(std::move(start_route)),
        clock(machine, route),
        feed(output_rate_hz),
        mouse(machine) {}

  // At each retrace: the clicks to the page the address names, and the page
  // that began to show, told to the page.
  void follow_pages(uint64_t frame) {
    if (!route.done()) {
      const host::PageRoute::Mouse clicks = route.at_frame(
          frame, *magazine_pages.current_page, host::shows_pages(machine));
      if (clicks.move) mouse.move_pointer(clicks.x, clicks.y);
      mouse.set_buttons(clicks.buttons);
      if (route.done()) machine.set_audio_sink(&feed);
    }
    if (const auto page = watch.look(magazine_pages, machine)) {
      const std::string words = tools::page_words(magazine_pages.store, *page);
      const std::string label = host::page_label(magazine_pages.store, *page);
      page_shown(*page, words.c_str(), label.c_str());
    }
  }

  machine::Machine machine;
  machine::Installer installer;
  host::PageRoute route;
  host::PageWatch watch;
  AudioPacedClock clock;
  host::web::AudioFeed feed;
  host::web::WebScreen screen;
  host::KeyMouse mouse;
  float audio[2 * max_audio_frames] = {};
};

WebHost* current_host = nullptr;

void write_console(const uint8_t* bytes, std::size_t count) {
  const std::string text = host::mazovia_to_utf8({bytes, count});
  page_console_write(text.data(), static_cast<int>(text.size()));
}

// INT 33h function 3 calls: how often the program has looked at the mouse.
uint64_t mouse_polls = 0;
void observe_service(const machine::ServiceCall& call) {
  if (host::KeyMouse::reads_buttons(call)) {
    ++mouse_polls;
    if (current_host != nullptr)
      current_host->mouse.before_read(current_host->machine.frames());
  }
  if (call.interrupt != 0x10 || (call.ax & 0xFF00) != 0)
    return;  // not set mode
  const int mode = call.ax & 0xFF;
  if ((mode & 0x7F) != 0x03 && (mode & 0x7F) != 0x13) return;
  if ((mode & 0x7F) == 0x13) page_hold_text_screen();
  page_video_mode(mode);
}

}  // namespace

extern "C" {

// Renders `frames` frames of sound (at most max_audio_frames) into the
// buffer of web_audio_buffer(), the left channel and then the right; silence
// when no program runs. Returns 1 when the program's wait is over and the
// page should wake it.
EMSCRIPTEN_KEEPALIVE int web_render_audio(uint32_t frames) {
  if (current_host == nullptr) return 0;
  WebHost& h = *current_host;
  if (frames > max_audio_frames) frames = max_audio_frames;
  if (!h.route.done()) {
    // The clicks to the address's page move machine time themselves.
    std::fill_n(h.audio, 2 * frames, 0.0f);
    return 0;
  }
  h.feed.render(h.machine, h.audio, frames);
  return h.clock.wake_due() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE float* web_audio_buffer() {
  return current_host != nullptr ? current_host->audio : nullptr;
}

// The mouse in the driver's 320 x 200 pixels; buttons as INT 33h reports
// them (bit 0 left, 1 right, 2 middle).
EMSCRIPTEN_KEEPALIVE void web_set_mouse(int x, int y, int buttons) {
  // Not while the clicks to the address's page hold the mouse.
  if (current_host == nullptr || !current_host->route.done()) return;
  current_host->mouse.move_pointer(x, y);
  current_host->mouse.set_buttons(static_cast<uint16_t>(buttons));
}

// The name of a key (KeyboardEvent.key, UTF-8, NUL-terminated), written by
// the page before it calls web_key. (A buffer of ours: the program may be
// suspended, so the page cannot put it on the stack.)
static char key_name[32] = {};
EMSCRIPTEN_KEEPALIVE char* web_key_buffer() { return key_name; }

// A key went down: 1 when it is one of the keys that click the mouse
// (host/keys.h), which the page then keeps from the browser. The click
// follows at the program's next read of the mouse; a repeat clicks nothing
// more.
EMSCRIPTEN_KEEPALIVE int web_key(int repeat) {
  key_name[sizeof key_name - 1] = '\0';
  const auto action = host::page_key_action(key_name);
  if (!action) return 0;
  if (current_host != nullptr && current_host->route.done() && repeat == 0)
    current_host->mouse.press(*action);
  return 1;
}

// The keys and what they do: lines of "KEYS\tMEANING", for the page's help.
EMSCRIPTEN_KEEPALIVE const char* web_key_help() {
  static std::string text;
  if (text.empty()) {
    for (const host::KeyHelp& line : host::key_help_lines())
      text += line.keys + "\t" + std::string(line.meaning) + "\n";
  }
  return text.c_str();
}

// A finger's click where the cursor is (web_set_mouse moves it): 0 a left
// click (a tap), 1 a short right click (a long press, two fingers, the
// back control). As a key's, it starts at the program's next read of the
// mouse and lasts until its main loop has read it.
EMSCRIPTEN_KEEPALIVE void web_touch_click(int back) {
  if (current_host == nullptr || !current_host->route.done()) return;
  current_host->mouse.press(back != 0 ? host::KeyAction::back
                                      : host::KeyAction::click);
}

// The program ends at its next wait point (the page then wakes it).
EMSCRIPTEN_KEEPALIVE void web_switch_off() {
  if (current_host != nullptr) current_host->machine.switch_off();
}

// The screen as of the last retrace, in RGBA for the canvas.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_screen_rgba() {
  return current_host != nullptr ? current_host->screen.rgba() : nullptr;
}

// Retrace starts the program has seen, its reads of the mouse, and timer
// interrupts delivered.
EMSCRIPTEN_KEEPALIVE double web_frames() {
  return current_host != nullptr
             ? static_cast<double>(current_host->machine.frames())
             : 0.0;
}
EMSCRIPTEN_KEEPALIVE double web_mouse_polls() {
  return static_cast<double>(mouse_polls);
}
EMSCRIPTEN_KEEPALIVE double web_timer_interrupts() {
  return current_host != nullptr
             ? static_cast<double>(current_host->machine.timer_interrupts())
             : 0.0;
}

// The kit's check of a module file of `size` bytes: "" when the player
// can play it; otherwise the words that follow the file's name in the
// page's notice (" is an S3M module ..." or ": byte 1080: ..."). Valid
// until the next call.
EMSCRIPTEN_KEEPALIVE const char* web_check_module(const uint8_t* bytes,
                                                  uint32_t size) {
  static std::string refusal;
  const std::vector<uint8_t> file(bytes, bytes + size);
  tools::ModuleSummary summary;
  std::string error;
  if (tools::check_module(file, summary, error)) {
    refusal.clear();
  } else {
    refusal = (tools::foreign_format(file) ? " is " : ": ") + error;
  }
  return refusal.c_str();
}

}  // extern "C"

namespace {

// The page the address names (its second argument, "" for none): the
// clicks to it, none for a page that no contents line leads to.
host::PageRoute start_route(int argc, char** argv) {
  if (argc < 3) return {};
  const std::string_view text = argv[2];
  int page = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), page);
  if (error != std::errc() || end != text.data() + text.size()) return {};
  auto steps = host::route_to_page(magazine_pages.store, page);
  return steps ? host::PageRoute(std::move(*steps)) : host::PageRoute();
}

}  // namespace

// The page calls main with the audio output's rate as its first argument
// and the page its address names, if any, as its second. It puts the module
// file, when there is one, into the current folder first.
int main(int argc, char** argv) {
  const uint32_t rate_hz =
      argc > 1 ? static_cast<uint32_t>(std::stoul(argv[1])) : 30870;
  auto host = std::make_unique<WebHost>(rate_hz, start_route(argc, argv));
  machine::Machine& m = host->machine;
  m.set_console_sink(write_console);
  m.set_service_observer(observe_service);
  // No sound of the clicks to the address's page: the music starts there.
  m.set_audio_sink(host->route.done() ? &host->feed : nullptr);
  m.set_video_clock(&host->clock);
  m.set_frame_hook([&h = *host](uint64_t frame) {
    h.follow_pages(frame);
    if (h.route.done() && h.screen.update(h.machine))
      page_screen_changed(static_cast<double>(frame));
  });
  current_host = host.get();

  int how = 0;
  int code = 0;
  try {
    frame::start_up();
  } catch (const machine::ProgramExit& exit) {
    code = exit.code;
  } catch (const machine::SwitchedOff&) {
    how = 1;
  }
  current_host = nullptr;
  m.set_frame_hook(nullptr);
  m.set_video_clock(nullptr);
  m.set_audio_sink(nullptr);
  page_program_ended(how, code);
  return code;
}
