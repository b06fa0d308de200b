// The tracker's note tables: the periods of the 36 notes for each of the 16
// finetunes, the note of every period, and the vibrato's half sine.
#pragma once

#include <array>
#include <cstdint>

namespace player {

inline constexpr uint16_t finetune_row_count = 16;
inline constexpr uint16_t note_count = 36;
inline constexpr uint16_t lowest_note = 0;    // C-1, the row's largest period
inline constexpr uint16_t highest_note = 35;  // B-3, the row's smallest period

// Rows are the finetune byte of a sample (0..7: 0 to +7, 8..15: -8 to -1),
// columns the notes C-1 to B-3.
inline constexpr uint16_t period_table[finetune_row_count][note_count] = {
    // Row 0, finetune 0.
    {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
     428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
     214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113},
    // Row 1, finetune +1.
    {850, 802, 757, 715, 674, 637, 601, 567, 535, 505, 477, 450,
     425, 401, 379, 357, 337, 318, 300, 284, 268, 253, 239, 225,
     213, 201, 189, 179, 169, 159, 150, 142, 134, 126, 119, 113},
    // Row 2, finetune +2.
    {844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447,
     422, 398, 376, 355, 335, 316, 298, 282, 266, 251, 237, 224,
     211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118, 112},
    // Row 3, finetune +3.
    {838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444,
     419, 395, 373, 352, 332, 314, 296, 280, 264, 249, 235, 222,
     209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118, 111},
    // Row 4, finetune +4.
    {832, 785, 741, 699, 660, 623, 588, 555, 524, 495, 467, 441,
     416, 392, 370, 350, 330, 312, 294, 278, 262, 247, 233, 220,
     208, 196, 185, 175, 165, 156, 147, 139, 131, 124, 117, 110},
    // Row 5, finetune +5.
    {826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437,
     413, 390, 368, 347, 328, 309, 292, 276, 260, 245, 232, 219,
     206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116, 109},
    // Row 6, finetune +6.
    {820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434,
     410, 387, 365, 345, 325, 307, 290, 274, 258, 244, 230, 217,
     205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115, 109},
    // Row 7, finetune +7.
    {814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431,
     407, 384, 363, 342, 323, 305, 288, 272, 256, 242, 228, 216,
     204, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114, 108},
    // Row 8, finetune -8.
    {907, 856, 808, 762, 720, 678, 640, 604, 570, 538, 504, 480,
     453, 428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240,
     226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120},
    // Row 9, finetune -7.
    {900, 850, 802, 757, 715, 675, 636, 601, 567, 535, 505, 477,
     450, 425, 401, 379, 357, 337, 318, 300, 284, 268, 253, 238,
     225, 212, 200, 189, 179, 169, 159, 150, 142, 134, 126, 119},
    // Row 10, finetune -6.
    {894, 844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474,
     447, 422, 398, 376, 355, 335, 316, 298, 282, 266, 251, 237,
     223, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118},
    // Row 11, finetune -5.
    {887, 838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470,
     444, 419, 395, 373, 352, 332, 314, 296, 280, 264, 249, 235,
     222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118},
    // Row 12, finetune -4.
    {881, 832, 785, 741, 699, 660, 623, 588, 555, 524, 494, 467,
     441, 416, 392, 370, 350, 330, 312, 294, 278, 262, 247, 233,
     220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 123, 117},
    // Row 13, finetune -3.
    {875, 826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463,
     437, 413, 390, 368, 347, 338, 309, 292, 276, 260, 245, 232,
     219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116},
    // Row 14, finetune -2.
    {868, 820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460,
     434, 410, 387, 365, 345, 325, 307, 290, 274, 258, 244, 230,
     217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115},
    // Row 15, finetune -1.
    {862, 814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457,
     431, 407, 384, 363, 342, 323, 305, 288, 272, 256, 242, 228,
     216, 203, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114},

};

// Highest period that note_of_period covers (C-1 at finetune 0).
inline constexpr uint16_t note_lookup_max = 856;

namespace detail {

// For every period p from 1 to 856 the largest note whose finetune-0 period is
// at least p; entry 0 holds 35.
constexpr std::array<uint8_t, note_lookup_max + 1> build_note_of_period() {
  std::array<uint8_t, note_lookup_max + 1> notes{};
  notes[0] = highest_note;
  uint16_t note = highest_note;
  for (uint16_t p = 1; p <= note_lookup_max; ++p) {
    while (period_table[0][note] < p) {
      --note;
    }
    notes[p] = static_cast<uint8_t>(note);
  }
  return notes;
}

}  // namespace detail

inline constexpr std::array<uint8_t, note_lookup_max + 1> note_of_period =
    detail::build_note_of_period();

// The note of any 16-bit period. Periods above 856 (the low notes of the
// negative finetunes, or a damaged cell) count as C-1.
constexpr uint16_t note_for_period(uint16_t period) {
  return note_of_period[period > note_lookup_max ? note_lookup_max : period];
}

// A finetune byte's row; only its low four bits name one.
constexpr uint16_t finetune_row_of(uint16_t finetune) {
  return finetune & 0x0F;
}

// Half a sine wave in 32 steps: entry i = 255 x sin(pi x i / 32), rounded.
inline constexpr uint8_t vibrato_table[32] = {
    0,   25,  50,  74,  98,  120, 142, 162, 180, 197, 212,
    225, 236, 244, 250, 254, 255, 254, 250, 244, 236, 225,
    212, 197, 180, 162, 142, 120, 98,  74,  50,  25,
};

}  // namespace player
