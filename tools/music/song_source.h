// The song's text form, read into patterns, an order list and sample slots.
//
// The source is line by line; a word starting with '#' begins a comment.
// Statements:
//
//   title <text>                        the module's title (20 bytes at most)
//   sample <nn> <instrument> volume <v> [finetune <f>]
//                                       slot nn (1..31) holds a synthesised
//                                       instrument (see instruments.h)
//   block <name> ... end                rows for one channel, one cell a line
//   pattern <name> <b0> <b1> <b2> <b3>  four 64-row blocks, channel 0 first
//   order <pattern> ...                 appended to the order list
//   restart <n>                         the order entry play returns to
//
// Inside a block:
//
//   C#2 05 A0F      note, sample (or ..), effect with parameter (or ...)
//   ---             an empty cell
//   <cell> xN       the cell N times
//   use <block> [+n|-n]                 another block's rows, notes moved
//                                       by n semitones
//   repeat N ... end                    the enclosed rows N times
//   |                                   a bar line: the rows so far (in the
//                                       block or the repeat) are whole bars
//
// Notes run from C-1 to B-3, the range of the period table. Effects the
// player does not play (7, 8, E0, E3..E8, EE, EF) are refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace music {

inline constexpr int rows_per_pattern = 64;
inline constexpr int rows_per_bar = 16;
inline constexpr int channel_count = 4;
inline constexpr int note_count = 36;  // C-1 .. B-3

struct Cell {
  int note = -1;  // 0 = C-1 .. 35 = B-3; -1: none
  uint8_t sample = 0;
  uint8_t effect = 0;
  uint8_t param = 0;
};

struct SampleSlot {
  int number = 0;  // 1..31
  std::string instrument;
  uint8_t volume = 0;
  uint8_t finetune = 0;
};

struct Pattern {
  std::string name;
  std::vector<Cell> cells;  // 64 rows of 4 cells, row by row
};

struct Song {
  std::string title;
  std::vector<SampleSlot> samples;
  std::vector<Pattern> patterns;
  std::vector<uint8_t> orders;  // pattern numbers
  uint8_t restart = 0;
};

struct SourceError {
  int line = 0;
  std::string message;
};

// Reads a whole source text. On failure `error` names the line and the fault.
std::optional<Song> parse_song(const std::string& text, SourceError& error);

// True when the player plays effect `effect` with parameter `param`.
bool effect_is_played(uint8_t effect, uint8_t param);

// "C-1" .. "B-3" to 0..35; -1 for anything else.
int parse_note(const std::string& token);

}  // namespace music
