/*
 * Reads the order list of a checked module, decodes the cells of each pattern named there and
 * tallies their effects in one table, with three extra counters for single parameter cases. The
 * nonzero tallies then become two comma-separated lists, joined into one text. The result stays
 * empty when both lists do.
 */
#include "tools/module_effects.h"

#include <array>
#include <set>

#include "player/module_format.h"

namespace tools {
namespace {

// Effects 0-15 and, for effect 14 (E), its 16 sub-effects: 16 + x.
constexpr int slots = 32;

struct Ignored {
  int slot;
  const char* name;
};

constexpr std::array<Ignored, 11> ignored = {{
    {7, "7xy tremolo"},
    {8, "8xx panning"},
    {16 + 0x0, "E0x filter"},
    {16 + 0x3, "E3x glissando"},
    {16 + 0x4, "E4x vibrato waveform"},
    {16 + 0x5, "E5x finetune"},
    {16 + 0x6, "E6x pattern loop"},
    {16 + 0x7, "E7x tremolo waveform"},
    {16 + 0x8, "E8x panning"},
    {16 + 0xE, "EEx pattern delay"},
    {16 + 0xF, "EFx invert loop"},
}};

std::string cells(long n) {
  return std::to_string(n) + (n == 1 ? " cell" : " cells");
}

}  // namespace

std::string effects_warning(const std::vector<uint8_t>& file,
                            const ModuleSummary& summary) {
  // The sample count picks one of two header layouts. Order list and pattern data must use offsets
  // of the same layout, or pattern bytes are read from the wrong place.
  const bool has_signature = summary.samples == player::sample_count_max;
  const size_t patterns_at =
      has_signature ? player::header_size : player::header_size_15;
  const size_t orders =
      has_signature ? player::order_offset_31 : player::order_offset_15;
  const auto channels = static_cast<uint16_t>(summary.channels);
  // A set, so a pattern the song repeats is counted once: the totals are cells in the file, not
  // cells as heard.
  std::set<int> played;
  for (int i = 0; i < summary.song_length; ++i) {
    played.insert(file[orders + static_cast<size_t>(i)]);
  }
  std::array<long, slots> count{};
  long cut_at_once = 0, note_not_played = 0, break_past_end = 0;
  for (int pattern : played) {
    const size_t start = patterns_at + static_cast<size_t>(pattern) *
                                           player::pattern_size(channels);
    for (size_t c = 0; c < size_t{player::rows_per_pattern} * channels; ++c) {
      const size_t at = start + c * player::bytes_per_cell;
      // Ends this pattern at the first cell that would run past the file's end.
      if (at + player::bytes_per_cell > file.size()) break;
      const player::Cell cell = player::decode_cell(file[at], file[at + 1],
                                                    file[at + 2], file[at + 3]);
      if (cell.effect == 0xE) {
        // E93 has parameter 0x93, so it counts in slot 16 + 9 = 25; slot 14 itself stays zero.
        ++count[16 + (cell.param >> 4)];
        cut_at_once += cell.param == 0xC0;
        note_not_played += cell.param == 0xD0;
      } else {
        // The Dxx parameter is read as two decimal digits: D64 gives 6 * 10 + 4 = 64 and is
        // counted, D63 is not.
        ++count[cell.effect];
        // Rows 64 and up: ProTracker goes to row 0, the player to row 63.
        break_past_end += cell.effect == 0xD &&
                          (cell.param >> 4) * 10 + (cell.param & 0x0F) > 63;
      }
    }
  }
  std::string ignores, otherwise;
  for (const Ignored& e : ignored) {
    if (count[e.slot] == 0) continue;
    if (!ignores.empty()) ignores += ", ";
    ignores += std::string(e.name) + " (" + cells(count[e.slot]) + ")";
  }
  const auto add = [&](long n, const char* what) {
    if (n == 0) return;
    if (!otherwise.empty()) otherwise += ", ";
    otherwise += std::string(what) + " (" + cells(n) + ")";
  };
  add(cut_at_once, "EC0 cuts nothing (ProTracker cuts the note at once)");
  add(note_not_played, "ED0 leaves its note unplayed");
  add(break_past_end,
      "Dxx past row 63 enters the next pattern at row 63 (ProTracker: row 0)");
  std::string out;
  if (!ignores.empty()) out = "effects the player ignores: " + ignores;
  if (!otherwise.empty()) {
    // The separator is needed only when the first list has put something into the text.
    out += (out.empty() ? "" : "; ") +
           std::string("effects it plays otherwise: ") + otherwise;
  }
  return out;
}

}  // namespace tools
