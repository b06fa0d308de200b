/*
 * Fills the period lookup: period 428 gives 3,579,364 / 428 = 8,363 Hz, stored as 276.
 */
#include "player/gus_tables.h"

namespace player {

uint16_t frequency_table[frequency_table_size] = {};

void build_frequency_table() {
  for (uint16_t period = frequency_first_period; period < frequency_table_size;
       ++period) {
    frequency_table[period] = frequency_of_period(period);
  }
}

}  // namespace player
