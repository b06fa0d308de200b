// The song's instruments, synthesised as 8-bit signed samples.
//
// Pitched samples are built so that the note named in the song sounds:
// played at C-2 (8,363 Hz), "lead", "chip", "major" and "minor" sound C4
// (32 bytes per cycle), "bass" one octave lower, C3 (64 bytes a cycle).
// "major" and "minor" are whole triads on the written note. The drums are
// made for one note each: "kick" and "snare" at C-3, "hat" and "openhat" at
// B-3.
//
// Sustained instruments loop over whole cycles of every partial in them, so
// the loop seam is the waveform's own continuation; two bytes past the loop
// end repeat the loop's first two, so that the card's interpolation across
// the seam reads the loop start as well.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace music {

struct Instrument {
  std::vector<int8_t> data;  // even length
  uint32_t loop_start = 0;   // bytes
  uint32_t loop_length = 0;  // bytes; 0: plays once
};

// The instrument of that name; nothing for an unknown name.
std::optional<Instrument> synthesise(const std::string& name);

// Every name synthesise() knows.
const std::vector<std::string>& instrument_names();

}  // namespace music
