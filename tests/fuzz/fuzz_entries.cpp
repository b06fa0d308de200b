/*
 * Feeds arbitrary bytes to the module player, the picture decoder and the option, mouse script and
 * text parsers, and aborts when a result breaks a rule. Rejected input is fine; DOS memory not
 * given back, or an unordered or oversized result, is not. The module and picture entries build a
 * new test machine on each call and first shrink the program's own DOS block, so that there is
 * room to allocate. The scratch folder is shared by all module runs in the process.
 */
#include "tests/fuzz/fuzz_entries.h"

#include <string_view>

#include "tools/issue_settings.h"
#include "tools/mazovia.h"
#include "tools/text_source.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include "display/display.h"
#include "platform/dos.h"
#include "platform/far_ptr.h"
#include "platform/host/mouse_script.h"
#include "platform/host/options.h"
#include "player/player.h"
#include "tests/support/test_machine.h"
#include "tests/support/tune_folder.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// Aborts rather than exits, so that a fuzzer reports the input as a crash and keeps it.
void fail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

// One scratch folder for the process, holding the module file; removed at
// exit.
const fs::path& scratch_directory() {
  static const fs::path directory = [] {
    std::string pattern = (fs::temp_directory_path() / "dm-fuzz-XXXXXX").string();
    // mkdtemp fills in the six X's in place, so the string must be writable and holds the final
    // name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) fail("no scratch folder");
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(scratch_directory(), ignored);
    });
    return fs::path(pattern);
  }();
  return directory;
}

void write_file(const fs::path& path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || (size != 0 && std::fwrite(data, 1, size, file) != size)) {
    fail("cannot write the module file");
  }
  std::fclose(file);
}

uint16_t allocate(uint16_t paragraphs) {
  const platform::dos::MemoryResult block = platform::dos::allocate_memory(paragraphs);
  if (!block.ok) fail("no room for a buffer");
  return block.value;
}

// The arena's blocks in use, as (segment, size, owner); freed blocks lie
// apart until DOS joins them at the next allocation.
std::vector<std::tuple<uint16_t, uint16_t, uint16_t>> owned_blocks(
    const std::vector<machine::ArenaBlock>& arena) {
  std::vector<std::tuple<uint16_t, uint16_t, uint16_t>> owned;
  for (const machine::ArenaBlock& block : arena) {
    if (block.owner != 0) owned.emplace_back(block.segment, block.paragraphs, block.owner);
  }
  return owned;
}

}  // namespace

void run_module(const uint8_t* data, size_t size, uint32_t play_ms) {
  write_file(scratch_directory() / "tormiel.mo4", data, size);
  // The loader gets a bare file name, so the process must stand in the folder that holds it.
  test_support::InFolder folder(scratch_directory());
  machine::MachineConfig config;
  config.single_threaded = true;  // no audio thread: the bus lock is never taken
  test_support::TestMachine pc(config);
  // Nothing recorded: an upload makes millions of port writes.
  pc->set_port_observer(nullptr);
  pc->set_service_observer(nullptr);
  // As start-up leaves it: the program's block shrunk, room for patterns.
  platform::dos::resize_memory(platform::dos::own_block(), 0x2000);
  const std::vector<machine::ArenaBlock> arena = pc->arena();  // before the module
  player::gus_init();
  player::set_player_defaults();
  player::load_module("tormiel.mo4");
  player::start_player();
  pc.advance_ms(play_ms);
  player::stop_player();
  player::free_module();
  if (pc->open_files() != 0) fail("the module file was left open");
  // Compares segment, size and owner of each used block, so a block left behind or resized fails
  // even when the number of blocks is the same.
  if (owned_blocks(pc->arena()) != owned_blocks(arena))
    fail("the module's DOS memory was not all given back");
}

void run_picture(const uint8_t* data, size_t size) {
  constexpr uint8_t marker = 0xA5;
  // A far offset has 16 bits, so longer input is cut to 65,535 bytes.
  const uint16_t source_size = static_cast<uint16_t>(size < 0xFFFF ? size : 0xFFFF);
  test_support::TestMachine pc;
  platform::dos::resize_memory(platform::dos::own_block(), 0x2000);
  const uint16_t source_segment = allocate(0x1000);
  const uint16_t target_segment = allocate(0x1000);
  uint8_t* memory = pc->memory().data();
  // The last byte lands on offset 0xFFFF: 100 bytes start at 0x10000 - 100 = 0xFF9C. With no bytes
  // the cast turns 0x10000 into 0 and nothing is copied.
  const platform::FarPtr source{source_segment,
                                static_cast<uint16_t>(0x10000 - uint32_t{source_size})};
  const platform::FarPtr target{target_segment, 0};
  if (source_size != 0) std::memcpy(memory + platform::linear_address(source), data, source_size);
  std::memset(memory + platform::linear_address(target), marker, 0x10000);
  display::load_picture_with_palette(source, source_size, target);
  const uint8_t* past = memory + platform::linear_address(target) + 64000;
  // The picture takes 320 x 200 = 64,000 bytes, which leaves 1,536 marker bytes in the segment to
  // check.
  for (uint32_t i = 0; i < 0x10000 - 64000; ++i) {
    if (past[i] != marker) fail("the decoder wrote past the screen buffer");
  }
}

void run_options(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> arguments;
  size_t start = 0;
  // The <= keeps empty arguments: "a" with a newline after it gives "a" and "", and empty input
  // gives one empty argument.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // The views point into `text`, which must outlive the parse.
    arguments.emplace_back(text.data() + start, end - start);
    start = end + 1;
  }
  const host::ParsedOptions parsed = host::parse_options(arguments);
  if (parsed.error.empty() == false && parsed.error.find('\n') != std::string::npos) {
    fail("an option error of more than one line");
  }
}

void run_mouse_script(const uint8_t* data, size_t size) {
  const host::ParsedMouseScript parsed =
      host::parse_mouse_script(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed.error.empty()) return;
  // Starts at 1 so that an empty list needs no size() - 1, which would wrap. Events on the same
  // frame are allowed.
  for (size_t i = 1; i < parsed.events.size(); ++i) {
    if (parsed.events[i - 1].frame > parsed.events[i].frame)
      fail("mouse events out of frame order");
  }
}

}  // namespace fuzz

namespace fuzz {

void run_text_source(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const tools::Language language : {tools::Language::polish, tools::Language::english}) {
    for (const bool contents : {false, true}) {
      std::vector<tools::Diagnostic> errors;
      const tools::SourceFile file =
          tools::parse_source("fuzz.txt", text, contents, 2, errors, language);
      for (const tools::Diagnostic& d : errors) {
        if (tools::format_diagnostic(d).empty()) std::abort();
      }
      // The page limits are checked only for a source that parsed without errors.
      if (!errors.empty()) continue;
      for (const tools::TextPage& page : file.pages) {
        if (page.lines.size() > tools::max_lines_per_page) std::abort();
        for (const tools::TextLine& line : page.lines) {
          // One byte more than the visible columns is allowed.
          if (line.bytes.size() > tools::max_visible_columns + 1) std::abort();
          for (uint8_t b : line.bytes) {
            if (b != ' ' && !tools::has_glyph(b)) std::abort();
          }
        }
      }
    }
  }
  // The same bytes again as a settings file. The two texts are built whatever problems were found
  // and their results dropped: what counts is that building them survives half-filled settings.
  tools::IssueSettings settings;
  std::vector<std::string> problems;
  tools::read_settings("settings.txt", text, settings, problems);
  tools::banner_text(settings);
  tools::farewell_text(settings);
}

}  // namespace fuzz
