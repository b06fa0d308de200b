/*
 * Turns the command line into an Options and produces the version and help texts. One table serves
 * both sides: the parser uses it to find a name and to see whether it takes a value, and the help
 * prints its rows. Each value is checked and stored as it is met, and the first error stops the
 * parse. Checks that involve two options wait until all arguments are read, so the order of the
 * options does not matter to them.
 */
#include "platform/host/options.h"

#include <charconv>
#include <cstdio>

#include "platform/host/keys.h"
#include "platform/host/page_route.h"
#include "platform/machine/machine.h"

namespace host {
namespace {

// Unsigned number, decimal or (when `hex_allowed`) 0x-hexadecimal, with
// nothing after it.
std::optional<uint64_t> parse_number(std::string_view text, bool hex_allowed) {
  int base = 10;
  // "0x1F" loses its prefix and is read as 31. A bare "0x" is too short to count as a prefix and
  // fails below, where the number ends at the x.
  if (hex_allowed && text.size() > 2 && text[0] == '0' &&
      (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  // Tested after the prefix is cut, so a sign behind it, as in "0x-1", is refused too.
  if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
  uint64_t value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text must be used up: "12a" stops at the a. A number that does not fit 64 bits sets
  // ec.
  if (ec != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

enum class Kind { flag, value };

struct OptionInfo {
  std::string_view name;
  Kind kind;
  std::string_view value_name;
  std::string_view help;
  std::string_view short_name = "";
};

// A row is enough for an option to be accepted and listed, but its effect needs a branch in apply,
// which returns no error for a name it does not know.
constexpr OptionInfo option_table[] = {
    {"--help", Kind::flag, "", "list the options and exit", "-h"},
    {"--version", Kind::flag, "", "print the version and exit"},
    {"--headless", Kind::flag, "",
     "no window and no audio device; virtual time, every run the same"},
    {"--frames", Kind::value, "N", "switch the machine off after N retraces"},
    {"--mouse", Kind::value, "FILE",
     "mouse script: lines 'FRAME move X Y', 'FRAME press|release "
     "left|right|middle'"},
    {"--screenshot", Kind::value, "FRAME:FILE.png",
     "save the screen as shown at that retrace (repeatable)"},
    {"--report", Kind::value, "FILE.json",
     "write how the run ended, frames, timer interrupts and BIOS ticks"},
    {"--record-audio", Kind::value, "FILE.wav",
     "record the card's output, 16-bit stereo at 30,870 Hz"},
    {"--trace-ports", Kind::value, "FILE",
     "log card port accesses and writes to ports 20h, 21h, 40h, 43h"},
    {"--page", Kind::value, "N",
     "open the magazine at page N (0 to 104), clicked to before the first "
     "picture"},
    {"--page-text", Kind::value, "FILE",
     "write the text of every page shown: frame, page number, its lines"},
    {"--no-mouse", Kind::flag, "", "the machine has no mouse driver"},
    {"--no-vga", Kind::flag, "", "the machine has no VGA"},
    {"--no-card", Kind::flag, "", "the machine has no sound card"},
    {"--cpu", Kind::value, "8086|286|386", "the machine's processor (386)"},
    {"--v86", Kind::flag, "", "the processor runs in virtual 8086 mode"},
    {"--free-memory", Kind::value, "PARAGRAPHS",
     "free conventional memory at start, decimal or 0x-hexadecimal"},
    {"--scale", Kind::value, "N",
     "window size, N x 320 x 240: 1 to 16, default 3, at most the desktop"},
    {"--fullscreen", Kind::flag, "", "start in a full-screen window"},
};

const OptionInfo* find_option(std::string_view name) {
  for (const OptionInfo& info : option_table) {
    // Without the test for an empty short name, an empty argument would match the first row that
    // has none, --version.
    if (info.name == name ||
        (!info.short_name.empty() && info.short_name == name))
      return &info;
  }
  return nullptr;
}

std::string quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// Applies one option with its value; returns an error or "".
std::string apply(Options& o, std::string_view name, std::string_view value) {
  // Builds the common form of a message, such as "--frames: '0' is not a positive number".
  const auto bad = [&](std::string_view why) {
    return std::string(name) + ": " + quoted(value) + " " + std::string(why);
  };
  // The name is the table's long one by now, so -h arrives here as --help.
  if (name == "--help") {
    o.help = true;
  } else if (name == "--version") {
    o.version = true;
  } else if (name == "--headless") {
    o.headless = true;
  } else if (name == "--no-mouse") {
    o.no_mouse = true;
  } else if (name == "--no-vga") {
    o.no_vga = true;
  } else if (name == "--no-card") {
    o.no_card = true;
  } else if (name == "--v86") {
    o.v86 = true;
  } else if (name == "--fullscreen") {
    o.fullscreen = true;
  } else if (name == "--frames") {
    const auto n = parse_number(value, false);
    if (!n || *n == 0) return bad("is not a positive number");
    o.frames = *n;
  } else if (name == "--mouse" || name == "--report" ||
             name == "--record-audio" || name == "--trace-ports" ||
             name == "--page-text") {
    if (value.empty()) return std::string(name) + ": the file name is empty";
    // The last arm takes whatever name is left, so a name added to the condition above needs its
    // own arm here or its path lands in trace_ports.
    std::string& target = name == "--mouse"          ? o.mouse_script
                          : name == "--report"       ? o.report
                          : name == "--record-audio" ? o.record_audio
                          : name == "--page-text"    ? o.page_text
                                                     : o.trace_ports;
    target = value;
  } else if (name == "--screenshot") {
    // The first colon splits, so the file name may hold more of them: "120:a:b.png" is retrace 120
    // and the file "a:b.png".
    const size_t colon = value.find(':');
    if (colon == std::string_view::npos) return bad("is not FRAME:FILE.png");
    const auto frame = parse_number(value.substr(0, colon), false);
    if (!frame) return bad("does not start with a retrace number");
    if (*frame == 0) return bad("names retrace 0; retraces count from 1");
    if (colon + 1 == value.size()) return bad("has no file name");
    // Added to a list, while a repeated option of another kind replaces its earlier value.
    o.screenshots.push_back({*frame, std::string(value.substr(colon + 1))});
  } else if (name == "--page") {
    const auto n = parse_number(value, false);
    // The range is checked on the 64-bit number before it is narrowed; 65536 would otherwise
    // become page 0.
    if (!n || *n > last_page_number)
      return bad("is not a page number from 0 to " +
                 std::to_string(last_page_number));
    o.page = static_cast<uint16_t>(*n);
  } else if (name == "--cpu") {
    if (value == "8086") {
      o.cpu = machine::CpuModel::i8086;
    } else if (value == "286") {
      o.cpu = machine::CpuModel::i80286;
    } else if (value == "386") {
      o.cpu = machine::CpuModel::i80386;
    } else {
      return bad("is not 8086, 286 or 386");
    }
  } else if (name == "--free-memory") {
    // The one number that may be hexadecimal: "0x8000" and "32768" mean the same. Both limits are
    // themselves allowed.
    const auto n = parse_number(value, true);
    if (!n || *n < machine::min_free_paragraphs ||
        *n > machine::max_free_paragraphs) {
      // The text takes at most 56 characters, even with eight hexadecimal digits for each limit.
      char range[64];
      std::snprintf(range, sizeof range,
                    "is not a number of paragraphs (0x%X to 0x%X)",
                    machine::min_free_paragraphs, machine::max_free_paragraphs);
      return bad(range);
    }
    o.free_memory_paragraphs = static_cast<uint16_t>(*n);
  } else if (name == "--scale") {
    const auto n = parse_number(value, false);
    if (!n || *n < 1 || *n > 16) return bad("is not a scale from 1 to 16");
    o.scale = static_cast<int>(*n);
  }
  return "";
}

}  // namespace

// On an error the options before the bad one are already stored in the result, so a caller must
// look at the error first.
ParsedOptions parse_options(std::span<const std::string_view> arguments) {
  ParsedOptions result;
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    std::string_view name = argument;
    std::optional<std::string_view> inline_value;
    // Only a name with two dashes is split at "=", so "-h=1" stays whole and is unknown. The first
    // "=" splits: "--report=a=b.json" has the value "a=b.json".
    if (const size_t eq = argument.find('=');
        argument.starts_with("--") && eq != std::string_view::npos) {
      name = argument.substr(0, eq);
      inline_value = argument.substr(eq + 1);
    }
    const OptionInfo* info = find_option(name);
    if (info == nullptr) {
      result.error = "unknown option " + quoted(argument) +
                     "; 'diskmag --help' lists the options";
      return result;
    }
    // Replaces a short name with the long one, the only form apply and the messages below use.
    name = info->name;
    std::string_view value;
    if (info->kind == Kind::flag) {
      // The optional tells "--headless=", which has an empty value and is refused, from plain
      // "--headless".
      if (inline_value) {
        result.error = std::string(name) + " takes no value";
        return result;
      }
    } else if (inline_value) {
      value = *inline_value;
    } else if (i + 1 < arguments.size()) {
      // The next argument is the value even if it starts with dashes, and stepping i keeps the
      // loop from reading it again as an option.
      value = arguments[++i];
    } else {
      result.error = std::string(name) + " needs a value (" +
                     std::string(info->value_name) + ")";
      return result;
    }
    result.error = apply(result.options, name, value);
    if (!result.error.empty()) return result;
  }
  const Options& o = result.options;
  // Tested after the loop because --headless may come later on the line than --record-audio.
  if (!o.record_audio.empty() && !o.headless) {
    result.error = "--record-audio needs --headless";
    return result;
  }
  if (o.frames) {
    for (const ScreenshotRequest& shot : o.screenshots) {
      // The last retrace itself is allowed: with --frames 100 a screenshot at 100 passes and one
      // at 101 is refused.
      if (shot.frame > *o.frames) {
        result.error = "--screenshot: retrace " + std::to_string(shot.frame) +
                       " comes after --frames " + std::to_string(*o.frames);
        return result;
      }
    }
  }
  return result;
}

ParsedOptions parse_options(int argc, char** argv) {
  std::vector<std::string_view> arguments;
  // Starts at 1 to skip the program's name. The views point into argv, which lives as long as the
  // process.
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return parse_options(arguments);
}

// DM_VERSION must be a string literal, since it is joined to its neighbours at compile time.
std::string version_text() { return "diskmag " DM_VERSION "\n"; }

std::string help_text() {
  std::string text =
      "usage: diskmag [options]\n"
      "The magazine plays the module tormiel.mo4 of the current folder, and "
      "runs\n"
      "silent without one.\n";
  for (const OptionInfo& info : option_table) {
    std::string left = "  ";
    if (!info.short_name.empty()) left += std::string(info.short_name) + ", ";
    left += std::string(info.name);
    if (!info.value_name.empty()) left += " " + std::string(info.value_name);
    // "  --mouse FILE" is 14 characters and is padded to 32. An entry of 32 or more gets two
    // spaces instead, so it never touches its help.
    if (left.size() < 32)
      left.resize(32, ' ');
    else
      left += "  ";
    text += left + std::string(info.help) + "\n";
  }
  // The texts on the right start at column 32 here, in the option rows above and in the call of
  // key_help, so a new width must be changed in all three.
  text +=
      "the mouse, as in 1995 (a held button repeats its action):\n"
      "  left on a contents line       open its article\n"
      "  left on an arrow              turn the page; held, page after page\n"
      "  right                         back to the contents; on the contents, "
      "end\n"
      "                                the magazine; held about a quarter "
      "second on\n"
      "                                an article, back and then the end\n"
      "in the window (its keys click the mouse; the PC's own keyboard stays "
      "masked):\n" +
      key_help(32) +
      "  Alt+Enter                     full screen on or off\n"
      "  F12                           save the screen as tormiel-NNN.png in "
      "the current folder\n"
      "  Ctrl+C                        copy the text of the page on show to "
      "the clipboard\n"
      "Exit status: the magazine's exit code when it ended itself, 0 when the\n"
      "machine was switched off (--frames, the window, a signal); 1 no "
      "display,\n"
      "2 a bad option, mouse script or output path (nothing ran), 3 an output\n"
      "could not be written.\n"
      "Faults: see CONTRIBUTING.md, \"Reporting a fault\".\n";
  return text;
}

}  // namespace host
