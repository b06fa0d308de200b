/*
 * Turns a parsed song into module bytes by appending strictly in file order: title, 31 sample
 * headers, order table, signature, pattern cells, sample data. Nothing is patched in afterwards,
 * so moving one step shifts everything behind it. Source text goes through the parser first, and a
 * failure in either stage comes back as an empty vector with the error text set.
 */
#include "tools/music/module_writer.h"

#include <algorithm>

#include "tools/music/instruments.h"

namespace music {

// Indexed by Cell::note, twelve to an octave: note 0 is 856 and note 12 is 428, half the period.
const uint16_t note_periods[note_count] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  //
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  //
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

namespace {

// High byte first: 0x1234 is written as 12 34.
void put_word(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

// Writes exactly `size` bytes, cutting longer text and filling shorter text with zeros, so the
// fields after it keep their offsets.
void put_text(std::vector<uint8_t>& out, const std::string& text, size_t size) {
  for (size_t i = 0; i < size; ++i)
    out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

}  // namespace

std::vector<uint8_t> write_module(const Song& song, std::string& error) {
  // Indexed directly by slot number, so entry 0 stays unused. Slots the song leaves out keep a
  // null pointer and an empty instrument, which gives a header of length 0.
  std::vector<const SampleSlot*> slots(32, nullptr);
  std::vector<Instrument> instruments(32);
  for (const SampleSlot& slot : song.samples) {
    auto made = synthesise(slot.instrument);
    if (!made) {
      error = "unknown instrument \"" + slot.instrument + "\"";
      return {};
    }
    if (made->data.size() > 2 * 32767) {
      error = "instrument \"" + slot.instrument +
              "\" is longer than a module sample may be";
      return {};
    }
    slots[static_cast<size_t>(slot.number)] = &slot;
    instruments[static_cast<size_t>(slot.number)] = *made;
  }

  std::vector<uint8_t> out;
  put_text(out, song.title, 20);
  for (size_t n = 1; n <= 31; ++n) {
    const Instrument& in = instruments[n];
    put_text(out, slots[n] ? slots[n]->instrument : "", 22);
    put_word(out, static_cast<uint32_t>(in.data.size() / 2));
    out.push_back(slots[n] ? slots[n]->finetune : 0);
    out.push_back(slots[n] ? slots[n]->volume : 0);
    // Loop fields count 16-bit words: a loop at byte 512 of 4096 bytes is stored as 256 and 2048.
    if (in.loop_length > 0) {
      put_word(out, in.loop_start / 2);
      put_word(out, in.loop_length / 2);
    } else {
      put_word(out, 0);
      put_word(out, 1);  // one word: no loop
    }
  }
  out.push_back(static_cast<uint8_t>(song.orders.size()));
  out.push_back(song.restart);
  for (size_t i = 0; i < 128; ++i)
    out.push_back(i < song.orders.size() ? song.orders[i] : 0);
  for (char c : std::string("M.K.")) out.push_back(static_cast<uint8_t>(c));

  // Every pattern is written, also one the order list leaves out; the file's
  // pattern count is the highest order entry + 1.
  const size_t pattern_count =
      *std::max_element(song.orders.begin(), song.orders.end()) + size_t{1};
  for (size_t p = 0; p < pattern_count; ++p) {
    for (const Cell& cell : song.patterns[p].cells) {
      const uint16_t period = cell.note >= 0 ? note_periods[cell.note] : 0;
      // The sample number is split over two bytes. Sample 18 (0x12), period 428 (0x1AC) and effect
      // C30 become 11 AC 2C 30.
      out.push_back(static_cast<uint8_t>((cell.sample & 0xF0) | (period >> 8)));
      out.push_back(static_cast<uint8_t>(period));
      out.push_back(
          static_cast<uint8_t>(((cell.sample & 0x0F) << 4) | cell.effect));
      out.push_back(cell.param);
    }
  }
  // A pattern above the highest order entry has no place in the file, since the sample data starts
  // right after the counted patterns.
  if (pattern_count < song.patterns.size()) {
    error = "pattern \"" + song.patterns[pattern_count].name +
            "\" comes after the last one the order list plays";
    return {};
  }
  // Same slot order as the headers, which hold lengths but no offsets.
  for (size_t n = 1; n <= 31; ++n) {
    for (int8_t b : instruments[n].data) out.push_back(static_cast<uint8_t>(b));
  }
  return out;
}

std::vector<uint8_t> build_module(const std::string& source,
                                  std::string& error) {
  SourceError source_error;
  const auto song = parse_song(source, source_error);
  if (!song) {
    error = "line " + std::to_string(source_error.line) + ": " +
            source_error.message;
    return {};
  }
  // Errors from this stage carry no line number, unlike those of the parser.
  return write_module(*song, error);
}

}  // namespace music
