// The command line of the hosts: the machine's options, not the magazine's.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/cpu_model.h"

namespace host {

struct ScreenshotRequest {
  uint64_t frame = 0;  // retrace number, counted from 1
  std::string path;
};

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::optional<uint64_t> frames;  // switch off after this many retraces
  std::string mouse_script;        // path, empty: none
  std::vector<ScreenshotRequest> screenshots;
  std::string report;        // path, empty: none
  std::string record_audio;  // path, empty: none
  std::string trace_ports;   // path, empty: none
  // The magazine's pages.
  std::optional<uint16_t> page;  // open at this page (0 to 104)
  std::string page_text;         // path, empty: none
  // Machine set-up.
  bool no_mouse = false;
  bool no_vga = false;
  bool no_card = false;
  machine::CpuModel cpu = machine::CpuModel::i80386;
  bool v86 = false;
  std::optional<uint16_t> free_memory_paragraphs;
  // Window.
  int scale = 3;
  bool fullscreen = false;
};

// Either options or the one-line error that names the bad option or value.
struct ParsedOptions {
  Options options;
  std::string error;  // empty: parsed
};

// Parses the arguments after the program name. Values follow their option
// as the next argument or after '=' ("--frames 70", "--frames=70").
ParsedOptions parse_options(std::span<const std::string_view> arguments);
ParsedOptions parse_options(int argc, char** argv);

// "diskmag VERSION".
std::string version_text();

// The usage line, where the music comes from, one line per option and the
// exit statuses.
std::string help_text();

}  // namespace host
