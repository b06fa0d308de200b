// A small program for the hosts' tests, written against the platform calls
// only, as the magazine is: it prints, sets mode 13h, loads a palette, runs
// a 1 kHz timer handler, starts a tone on the card, and then, once a retrace,
// draws a pattern, the frame count and a marker at the mouse. When the right
// button is held it ends with exit code 40 + the button word.
#pragma once

namespace probe {

[[noreturn]] void run();

// What the program draws, for the tests to check screenshots against.
inline constexpr int marker_size = 4;
constexpr unsigned char background_colour(int x, int y) {
  return static_cast<unsigned char>((x ^ y) & 0x7F);
}
constexpr unsigned char marker_colour(unsigned buttons) {
  return static_cast<unsigned char>(0xC8 + buttons);
}
// Palette entry i: red i & 63, green i / 4, blue 63 - (i & 63); no two
// entries alike.
constexpr unsigned char palette_value(int entry, int component) {
  return static_cast<unsigned char>(component == 0   ? entry & 63
                                    : component == 1 ? (entry >> 2) & 63
                                                     : 63 - (entry & 63));
}

}  // namespace probe
