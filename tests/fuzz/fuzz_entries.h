// The fuzzed entries, shared by the libFuzzer targets and the replay of
// the kept regression inputs. Each takes arbitrary bytes and aborts (through
// a sanitizer, a far-range check or std::abort) on anything a bad input must
// not reach.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Machine time the module entry plays after loading.
inline constexpr uint32_t module_play_ms = 250;

// The bytes as the module file the loader opens, on a fresh machine with
// the card: load, play `play_ms` of machine time, stop, free.
void run_module(const uint8_t* data, size_t size, uint32_t play_ms = module_play_ms);

// The bytes (the first 65,535) as a picture from "FORM" on, decoded with its
// palette into a screen buffer. The source ends at the top of its segment,
// so that a read past it leaves the segment; the buffer's bytes past 64,000
// must stay as they were.
void run_picture(const uint8_t* data, size_t size);

// The bytes as the host's command line: one argument a line.
void run_options(const uint8_t* data, size_t size);

// The bytes as a mouse script.
void run_mouse_script(const uint8_t* data, size_t size);

// The bytes as an issue's writing: an article (set by the kit when written
// as paragraphs), the contents file and the settings file, in Polish and
// in English; every page that comes out keeps the page limits.
void run_text_source(const uint8_t* data, size_t size);

}  // namespace fuzz
