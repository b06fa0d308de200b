/*
 * Parses the song text line by line into a Song, stopping at the first fault. Outside a block the
 * first word selects the statement; inside one, lines add rows to a working list that is stored
 * under the block's name at its closing end. Patterns copy four stored blocks into one interleaved
 * grid, and order entries become indices into the pattern list. Names are looked up as each line
 * is read, so blocks, samples and patterns must be defined above their use.
 */
#include "tools/music/song_source.h"

#include <array>
#include <cstdlib>
#include <map>
#include <sstream>

namespace music {
namespace {

// The index is the semitone within the octave. Each name has two characters, which parse_note
// relies on when it compares.
constexpr std::array<const char*, 12> note_names = {
    "C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};

// Splits at any whitespace, so the carriage return of a CRLF line never ends up in a token.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> tokens;
  std::istringstream in(line);
  std::string token;
  while (in >> token) {
    tokens.push_back(token);
  }
  return tokens;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A decimal number within [low, high]; nothing for anything else.
std::optional<int> parse_number(const std::string& token, int low, int high) {
  // Six characters at most keep the value within int for atoi.
  if (token.empty() || token.size() > 6) return std::nullopt;
  size_t start = (token[0] == '+' || token[0] == '-') ? 1 : 0;
  if (start == token.size()) return std::nullopt;
  for (size_t i = start; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return std::nullopt;
  }
  const int value = std::atoi(token.c_str());
  if (value < low || value > high) return std::nullopt;
  return value;
}

// Holds the state carried from line to line and serves a single text. Handlers return true to go
// on, or false through fail() once the error is recorded.
class Parser {
 public:
  explicit Parser(SourceError& error) : error_(error) {}

  std::optional<Song> run(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      ++line_number_;
      // A comment starts at a '#' that begins a word, so "C#2" stays a note.
      for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' &&
            (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
          // This happens before the statement is known, so a title is cut as well: "Song #1"
          // leaves "Song".
          line.erase(i);
          break;
        }
      }
      if (!statement(line)) return std::nullopt;
    }
    // These checks need the whole text, because order lines add up and restart may stand before
    // them. A fault found here is reported at the last line read.
    if (in_block_)
      fail("block \"" + block_name_ + "\" has no end");
    else if (song_.orders.empty())
      fail("no order list");
    else if (song_.restart >= song_.orders.size())
      fail("restart beyond the order list");
    else
      return song_;
    return std::nullopt;
  }

 private:
  // Returns false so that a handler can record the fault and leave in one statement.
  bool fail(const std::string& message) {
    error_.line = line_number_;
    error_.message = message;
    return false;
  }

  bool statement(const std::string& line) {
    const std::vector<std::string> t = split(line);
    if (t.empty()) return true;
    // Comes before the keywords: until the block is closed, a word such as "title" is taken as
    // part of a cell and refused.
    if (in_block_) return block_line(t);
    if (t[0] == "title") return title(line);
    if (t[0] == "sample") return sample(t);
    if (t[0] == "block") {
      if (t.size() != 2) return fail("block takes one name");
      if (blocks_.count(t[1]) != 0)
        return fail("block \"" + t[1] + "\" defined twice");
      in_block_ = true;
      block_name_ = t[1];
      rows_.clear();
      repeats_.clear();
      return true;
    }
    if (t[0] == "pattern") return pattern(t);
    if (t[0] == "order") return order(t);
    if (t[0] == "restart") {
      const auto n = t.size() == 2 ? parse_number(t[1], 0, 127) : std::nullopt;
      if (!n) return fail("restart takes an order entry 0..127");
      song_.restart = static_cast<uint8_t>(*n);
      return true;
    }
    return fail("unknown statement \"" + t[0] + "\"");
  }

  bool title(const std::string& line) {
    // Works on the raw line, since joining the split words would lose the spacing inside the
    // title.
    const size_t start = line.find_first_not_of(" \t", line.find("title") + 5);
    std::string text = start == std::string::npos ? "" : line.substr(start);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
      text.pop_back();
    }
    if (text.size() > 20) return fail("title longer than 20 characters");
    song_.title = text;
    return true;
  }

  bool sample(const std::vector<std::string>& t) {
    if (t.size() != 5 && t.size() != 7)
      return fail("sample <nn> <instrument> volume <v> [finetune <f>]");
    SampleSlot slot;
    const auto number = parse_number(t[1], 1, 31);
    if (!number) return fail("sample number must be 1..31");
    slot.number = *number;
    for (const SampleSlot& other : song_.samples) {
      if (other.number == slot.number)
        return fail("sample " + t[1] + " defined twice");
    }
    slot.instrument = t[2];
    const auto volume =
        t[3] == "volume" ? parse_number(t[4], 0, 64) : std::nullopt;
    if (!volume) return fail("sample volume must be 0..64");
    slot.volume = static_cast<uint8_t>(*volume);
    if (t.size() == 7) {
      const auto finetune =
          t[5] == "finetune" ? parse_number(t[6], -8, 7) : std::nullopt;
      if (!finetune) return fail("sample finetune must be -8..7");
      // Keeps the low four bits, the two's complement nibble: -1 becomes 15 and -8 becomes 8.
      slot.finetune = static_cast<uint8_t>(*finetune & 0x0F);
    }
    song_.samples.push_back(slot);
    return true;
  }

  bool block_line(const std::vector<std::string>& t) {
    if (t[0] == "end") {
      if (t.size() != 1) return fail("end takes nothing");
      // An end closes the innermost open repeat first; only with none open does it close the
      // block.
      if (!repeats_.empty()) {
        const Repeat r = repeats_.back();
        repeats_.pop_back();
        // The body is copied out first, because inserting a vector's own range into itself is not
        // allowed. The rows are already there once, so a count of 3 adds two copies.
        const std::vector<Cell> body(
            rows_.begin() + static_cast<long>(r.first_row), rows_.end());
        for (int i = 1; i < r.count; ++i)
          rows_.insert(rows_.end(), body.begin(), body.end());
        return true;
      }
      blocks_[block_name_] = rows_;
      in_block_ = false;
      return true;
    }
    if (t[0] == "repeat") {
      const auto n = t.size() == 2 ? parse_number(t[1], 1, 64) : std::nullopt;
      if (!n) return fail("repeat takes a count 1..64");
      // Stores a row index, not an iterator, so it stays valid while rows_ grows.
      repeats_.push_back({rows_.size(), *n});
      return true;
    }
    if (t[0] == "use") return use(t);
    if (t[0] == "|") {
      if (t.size() != 1) return fail("a bar line stands alone");
      // Inside a repeat the count starts at the repeat's first row: if that is row 8, a bar line
      // at row 24 sees 16 rows and passes.
      const size_t first = repeats_.empty() ? 0 : repeats_.back().first_row;
      const size_t rows = rows_.size() - first;
      if (rows % rows_per_bar != 0) {
        return fail("bar line after " + std::to_string(rows) +
                    " rows, not a whole number of bars");
      }
      return true;
    }
    return cell_line(t);
  }

  bool use(const std::vector<std::string>& t) {
    if (t.size() != 2 && t.size() != 3) return fail("use <block> [+n|-n]");
    // A block enters blocks_ only at its end, so it cannot use itself.
    const auto found = blocks_.find(t[1]);
    if (found == blocks_.end())
      return fail("no block \"" + t[1] + "\" defined before this line");
    int shift = 0;
    if (t.size() == 3) {
      const auto n = parse_number(t[2], -35, 35);
      if (!n) return fail("transposition must be -35..+35 semitones");
      shift = *n;
    }
    // Each cell is a copy, so the stored block keeps its notes. Cells without a note pass
    // unshifted; note 30 moved by +7 would be 37, above 35, and is refused.
    for (Cell cell : found->second) {
      if (cell.note >= 0) {
        cell.note += shift;
        if (cell.note < 0 || cell.note >= note_count) {
          return fail("moving \"" + t[1] + "\" by " + t[2] +
                      " leaves the notes C-1..B-3");
        }
      }
      rows_.push_back(cell);
    }
    return true;
  }

  // Takes the tokens by value because the count is removed from them before the cell is read.
  bool cell_line(std::vector<std::string> t) {
    int count = 1;
    if (t.size() >= 2 && t.back().size() >= 2 && t.back()[0] == 'x') {
      const auto n = parse_number(t.back().substr(1), 1, 64);
      if (!n) return fail("a cell's count must be x1..x64");
      count = *n;
      t.pop_back();
    }
    Cell cell;
    if (t.size() == 1 && t[0] == "---") {
      rows_.insert(rows_.end(), static_cast<size_t>(count), cell);
      return true;
    }
    if (t.size() != 3)
      return fail("a cell is: note sample effect, e.g. \"A-2 03 C30\", or ---");
    if (t[0] != "---") {
      cell.note = parse_note(t[0]);
      if (cell.note < 0) return fail("\"" + t[0] + "\" is not a note C-1..B-3");
    }
    if (t[1] != "..") {
      // The number needs two characters, so sample 5 is written 05.
      const auto s =
          t[1].size() == 2 ? parse_number(t[1], 1, 31) : std::nullopt;
      if (!s) return fail("\"" + t[1] + "\" is not a sample number 01..31");
      cell.sample = static_cast<uint8_t>(*s);
      if (!sample_defined(cell.sample))
        return fail("sample " + t[1] + " is not defined");
    }
    if (t[2] != "...") {
      const std::string& e = t[2];
      // A wrong length gives -1 like a bad digit, so one test covers both. C30 gives effect 12 and
      // parameter 3 * 16 + 0 = 48.
      const int d0 = e.size() == 3 ? hex_digit(e[0]) : -1;
      const int d1 = e.size() == 3 ? hex_digit(e[1]) : -1;
      const int d2 = e.size() == 3 ? hex_digit(e[2]) : -1;
      if (d0 < 0 || d1 < 0 || d2 < 0)
        return fail("\"" + e + "\" is not an effect of three hex digits");
      cell.effect = static_cast<uint8_t>(d0);
      cell.param = static_cast<uint8_t>(d1 * 16 + d2);
      if (!effect_is_played(cell.effect, cell.param))
        return fail("effect " + e + " is not one the player plays");
    }
    rows_.insert(rows_.end(), static_cast<size_t>(count), cell);
    return true;
  }

  bool sample_defined(uint8_t number) const {
    for (const SampleSlot& slot : song_.samples) {
      if (slot.number == number) return true;
    }
    return false;
  }

  bool pattern(const std::vector<std::string>& t) {
    if (t.size() != 2 + channel_count)
      return fail("pattern <name> and four blocks");
    for (const Pattern& p : song_.patterns) {
      if (p.name == t[1]) return fail("pattern \"" + t[1] + "\" defined twice");
    }
    // With at most 64 patterns, an index always fits the byte of an order entry.
    if (song_.patterns.size() >= 64) return fail("more than 64 patterns");
    Pattern p;
    p.name = t[1];
    p.cells.resize(rows_per_pattern * channel_count);
    for (int c = 0; c < channel_count; ++c) {
      const auto found = blocks_.find(t[2 + c]);
      if (found == blocks_.end()) return fail("no block \"" + t[2 + c] + "\"");
      // The exact length is required before the copy below, which indexes all 64 rows.
      if (found->second.size() != rows_per_pattern) {
        return fail("block \"" + t[2 + c] + "\" has " +
                    std::to_string(found->second.size()) +
                    " rows, a pattern needs 64");
      }
      for (int r = 0; r < rows_per_pattern; ++r) {
        // Cells lie row by row: row 2 of channel 1 goes to 2 * 4 + 1 = 9.
        p.cells[static_cast<size_t>(r * channel_count + c)] =
            found->second[static_cast<size_t>(r)];
      }
    }
    song_.patterns.push_back(p);
    return true;
  }

  bool order(const std::vector<std::string>& t) {
    for (size_t i = 1; i < t.size(); ++i) {
      bool found = false;
      // Pattern names are unique, so a name adds at most one entry.
      for (size_t k = 0; k < song_.patterns.size(); ++k) {
        if (song_.patterns[k].name == t[i]) {
          song_.orders.push_back(static_cast<uint8_t>(k));
          found = true;
        }
      }
      if (!found) return fail("no pattern \"" + t[i] + "\"");
      // Checked after the entry is added, and over all order lines together: 128 entries pass, the
      // 129th fails.
      if (song_.orders.size() > 128) return fail("more than 128 order entries");
    }
    return true;
  }

  struct Repeat {
    size_t first_row;
    int count;
  };

  // Refers to the caller's object, which has to outlive the parser.
  SourceError& error_;
  int line_number_ = 0;
  Song song_;
  std::map<std::string, std::vector<Cell>> blocks_;
  bool in_block_ = false;
  std::string block_name_;
  std::vector<Cell> rows_;
  // Open repeats, innermost last, so they can nest.
  std::vector<Repeat> repeats_;
};

}  // namespace

int parse_note(const std::string& token) {
  if (token.size() != 3 || token[2] < '1' || token[2] > '3') return -1;
  for (size_t n = 0; n < note_names.size(); ++n) {
    if (token.compare(0, 2, note_names[n]) == 0) {
      // "C#2" is name 1 in the second octave: 1 + 12 * 1 = 13. "B-3" gives 11 + 24 = 35.
      return static_cast<int>(n) + 12 * (token[2] - '1');
    }
  }
  return -1;
}

// Only effect 14 depends on the parameter, and there only on its high digit: ED0 gives 13 and is
// accepted. The refused set matches the `ignored` table in module_effects.cpp, so a change to one
// belongs in the other.
bool effect_is_played(uint8_t effect, uint8_t param) {
  if (effect == 7 || effect == 8) return false;
  if (effect == 14) {
    const int sub = param >> 4;
    return sub == 1 || sub == 2 || sub == 9 || sub == 10 || sub == 11 ||
           sub == 12 || sub == 13;
  }
  return true;
}

std::optional<Song> parse_song(const std::string& text, SourceError& error) {
  Parser parser(error);
  return parser.run(text);
}

}  // namespace music
