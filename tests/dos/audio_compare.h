// Do two recordings of the tune play the same notes at the same times?
//
// The two cards need not sound alike (volume laws, interpolation and output
// rates differ), so levels are never compared as such, only their course in
// time and the balance between pitches:
//   - place: five bands (30-120 Hz kick and bass, 150-500 Hz chords and bass,
//     0.5-2 kHz lead and snare, 2-6 kHz, 6-12 kHz hats) give a level every
//     10 ms; the shorter recording, from its first sound on, is placed where
//     these envelopes follow those of the longer one best;
//   - time: there, every band's envelope must follow the other's closely
//     (Pearson correlation): a note early or late by a few windows, or a
//     tempo a few percent off, breaks that;
//   - notes: for every two seconds, the spectra in semitone bins from 200 Hz
//     to 3.2 kHz must agree up to one overall gain, on the whole and in each
//     bin that carries notes: a missing channel takes its notes out of some
//     bins;
//   - sound: every band and every two seconds must be louder than silence.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dos_test {

// Mono samples in -1..1.
struct Audio {
  uint32_t rate_hz = 0;
  std::vector<float> samples;
  double seconds() const { return rate_hz == 0 ? 0 : double(samples.size()) / rate_hz; }
};

// A 16-bit PCM WAV file, mono or stereo (channels mixed). A file whose header
// still says 0 bytes of data (a capture in progress) is read to its end.
// Returns "" or what is wrong.
std::string read_wav(const std::string& path, Audio& audio);

// The samples from `from_seconds` on, `seconds` long (or to the end).
Audio slice(const Audio& audio, double from_seconds, double seconds);

inline constexpr int band_count = 5;
inline constexpr double window_seconds = 0.010;
inline constexpr double segment_seconds = 2.0;

// Band levels every window, in dB (at least -90).
using Envelope = std::vector<std::array<double, band_count>>;
Envelope band_levels(const Audio& audio);

struct TuneComparison {
  bool same = false;
  double lead_in_seconds = 0;  // silence at the start of the shorter one
  double offset_seconds = 0;   // where its first sound lies in the longer one
  std::array<double, band_count> envelope_correlation{};
  std::vector<double> spectrum_error_db;  // a segment's rms deviation
  std::vector<double> worst_bin_db;       // its largest among the notes' bins
  std::string report;                     // the figures, for a message
};

// `shorter` must hold at least two segments of sound and, from its first
// sound on, fit inside `longer`.
TuneComparison compare_tunes(const Audio& shorter, const Audio& longer);

}  // namespace dos_test
