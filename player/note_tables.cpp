// Compile-time checks of the note tables: the effects take each row's first
// and last entries as its bounds, and the arpeggio and the note read depend on
// note_of_period agreeing with row 0.
#include "player/note_tables.h"

namespace player {
namespace {

constexpr bool rows_fall_strictly() {
  for (uint16_t row = 0; row < finetune_row_count; ++row) {
    for (uint16_t note = 1; note < note_count; ++note) {
      if (period_table[row][note] >= period_table[row][note - 1]) {
        return false;
      }
    }
  }
  return true;
}

constexpr bool notes_round_to_row_zero() {
  for (uint16_t note = 0; note < note_count; ++note) {
    if (note_of_period[period_table[0][note]] != note) {
      return false;
    }
  }
  return true;
}

static_assert(rows_fall_strictly());
static_assert(notes_round_to_row_zero());
static_assert(period_table[8][10] == 504 && period_table[13][17] == 338);
static_assert(period_table[8][0] == 907 && period_table[7][35] == 108);
static_assert(note_of_period[0] == 35 && note_of_period[1] == 35 &&
              note_of_period[113] == 35);
static_assert(note_of_period[114] == 34 && note_of_period[120] == 34 &&
              note_of_period[121] == 33);
static_assert(note_of_period[809] == 0 && note_of_period[808] == 1);
static_assert(note_for_period(907) == 0 && note_for_period(0xFFFF) == 0);
static_assert(vibrato_table[4] == 98 && vibrato_table[16] == 255);

}  // namespace
}  // namespace player
