/*
 * Reads WAV recordings into mono samples and judges whether two of them play the same tune.
 * compare_tunes turns both recordings into band levels through the Biquad filters, cuts the
 * leading silence off the shorter one and slides it along the longer one to find its place. The
 * later checks rest on that lag: the envelopes are correlated there, and the FFT-based spectra are
 * taken from matching moments of both. One failed check clears the verdict, but the remaining
 * figures are still worked out and added to the report.
 */
#include "tests/dos/audio_compare.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace dos_test {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double floor_db = -90;
// A band (or a segment's spectrum) never louder than this is silent.
constexpr double silent_db = -70;
// Applies to each band alone, not to the average, so one band that goes its own way fails the
// comparison.
constexpr double minimum_correlation = 0.7;
constexpr double maximum_spectrum_error_db = 3.5;
// Bins within this of a segment's loudest carry its notes; none of them may
// stray further than the next figure from the other recording's.
constexpr double note_range_db = 30;
constexpr double maximum_bin_error_db = 6;

// Spectra: Hann-windowed frames of 0.185 s, zero-padded to a power of two,
// every 0.05 s; semitone bins from 200 Hz over four octaves.
constexpr double frame_seconds = 0.185;
// Shorter than a frame, so neighbouring frames overlap and a note faded by the edge of one window
// lies nearer the middle of another.
constexpr double hop_seconds = 0.05;
constexpr double lowest_bin_hz = 200;
constexpr int spectrum_bins = 48;

// The top byte is widened before its shift, because 0x80 or more shifted by 24 would not fit a
// signed int.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A second-order section (the audio-EQ cookbook's forms).
struct Biquad {
  double b0, b1, b2, a1, a2;
  // The last two inputs and outputs. They must survive from sample to sample, so a section serves
  // one signal and one place in a chain only.
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double step(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older value moves first; the other way round, x2 would take the new input and the one
    // before it would be lost.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// Gives a section with Q 0.7071 and empty history, its coefficients already divided by a0 as step
// expects. The corner must lie below half the rate: beyond that, sin(w) and alpha turn negative
// and the filter's output grows without bound. The 12 kHz edge therefore needs a rate above 24
// kHz.
Biquad design(bool high_pass, double hz, double rate) {
  const double w = 2 * pi * hz / rate, c = std::cos(w), alpha = std::sin(w) / (2 * 0.7071);
  const double b1 = high_pass ? -(1 + c) : 1 - c, b0 = std::fabs(b1) / 2, a0 = 1 + alpha;
  return Biquad{b0 / a0, b1 / a0, b0 / a0, -2 * c / a0, (1 - alpha) / a0};
}

// Each band: two high-pass and two low-pass sections (the lowest band starts
// above DC: a card's idle output may sit off zero).
struct BandEdges {
  double low_hz, high_hz;
  const char* name;
};
// The position here is the band's index in the envelopes, the correlations and the report, so
// band_count and this order belong together.
constexpr BandEdges band_edges[band_count] = {{30, 120, "30-120 Hz"},
                                              {150, 500, "150-500 Hz"},
                                              {500, 2000, "0.5-2 kHz"},
                                              {2000, 6000, "2-6 kHz"},
                                              {6000, 12000, "6-12 kHz"}};

// Runs from -1 to 1 and ignores both offset and scale, which is why a card that is louder
// throughout still correlates fully. The longer input is cut to the shorter one's length.
double pearson(const std::vector<double>& a, const std::vector<double>& b) {
  const size_t n = std::min(a.size(), b.size());
  if (n < 2) return 0;
  double ma = 0, mb = 0;
  for (size_t i = 0; i < n; ++i) {
    ma += a[i];
    mb += b[i];
  }
  ma /= double(n);
  mb /= double(n);
  double sab = 0, saa = 0, sbb = 0;
  for (size_t i = 0; i < n; ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  if (saa <= 1e-12 || sbb <= 1e-12) return 0;  // a flat line follows nothing
  return sab / std::sqrt(saa * sbb);
}

// Transforms in place, forward and without scaling. The size must be a power of two, as both the
// reordering and the doubling of lengths depend on it.
void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // j counts along with i but with its bits reversed: for n = 8, i = 1, 2, 3 gives j = 4, 2, 6.
  // Swapping only when i < j keeps a pair from being swapped back.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t length = 2; length <= n; length <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * pi / double(length));
    for (size_t i = 0; i < n; i += length) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < length / 2; ++k, w *= step) {
        // Both values are read before either place is overwritten.
        const std::complex<double> u = a[i + k], v = a[i + k + length / 2] * w;
        a[i + k] = u + v;
        a[i + k + length / 2] = u - v;
      }
    }
  }
}

// Mean power in dB per semitone bin over [from, from + seconds).
std::vector<double> semitone_spectrum(const Audio& audio, double from, double seconds) {
  const size_t frame = static_cast<size_t>(audio.rate_hz * frame_seconds);
  size_t fft_size = 1;
  while (fft_size < frame) fft_size <<= 1;
  fft_size <<= 1;  // bins of 2.7 Hz at 44.1 kHz, narrower than a semitone at 200 Hz
  const double bin_hz = double(audio.rate_hz) / double(fft_size);
  std::vector<double> power(spectrum_bins, 0);
  int frames = 0;
  std::vector<std::complex<double>> x(fft_size);
  // Only frames that fit wholly inside the span count: two seconds hold 37 of them, starting 0 to
  // 1.8 s in.
  for (double t = from; t + frame_seconds <= from + seconds; t += hop_seconds) {
    const size_t start = static_cast<size_t>(t * audio.rate_hz);
    // At the recording's end the loop stops early; the mean below divides by the frames really
    // measured.
    if (start + frame > audio.samples.size()) break;
    // Clears the previous frame's transform, which also restores the zero padding behind the new
    // samples.
    std::fill(x.begin(), x.end(), 0);
    for (size_t i = 0; i < frame; ++i) {
      // The Hann window fades the frame's edges, so that a strong note leaks less into distant
      // bins.
      x[i] = audio.samples[start + i] * (0.5 - 0.5 * std::cos(2 * pi * double(i) / double(frame)));
    }
    fft(x);
    ++frames;
    for (size_t k = 1; k < fft_size / 2; ++k) {
      const double hz = double(k) * bin_hz;
      if (hz < lowest_bin_hz) continue;
      // Twelve bins to the octave: 200 Hz falls in bin 0, 400 Hz in bin 12, and 3200 Hz would be
      // bin 48, where the loop ends.
      const int bin = static_cast<int>(std::floor(12 * std::log2(hz / lowest_bin_hz)));
      if (bin >= spectrum_bins) break;
      // A steady tone's peak power grows with the square of the frame length, so this division
      // makes recordings of different rates comparable.
      power[bin] += std::norm(x[k]) / double(frame * frame);
    }
  }
  // With no frame measured, the divisor 1 and the tiny addend keep the logarithm finite, and the
  // bins come out at floor_db.
  for (double& p : power) p = std::max(floor_db, 10 * std::log10(p / std::max(frames, 1) + 1e-30));
  return power;
}

}  // namespace

std::string read_wav(const std::string& path, Audio& audio) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return path + ": cannot be read";
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return path + ": not a WAV file";
  }
  uint16_t channels = 0, bits = 0;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint32_t size = le32(&bytes[at + 4]);
    const uint8_t* body = &bytes[at + 8];
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && at + 8 + 16 <= bytes.size()) {
      if (le16(body) != 1) return path + ": not PCM";
      channels = le16(body + 2);
      audio.rate_hz = le32(body + 4);
      bits = le16(body + 14);
    } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
      // bits is still 0 if no format chunk came first, so samples ahead of their format are
      // refused here too.
      if (bits != 16 || channels < 1 || channels > 2) return path + ": not 16-bit mono or stereo";
      const size_t available = bytes.size() - (at + 8);
      // A size larger than what the file holds is cut to the bytes present.
      const size_t length = size == 0 || size > available ? available : size;
      const size_t frames = length / (2u * channels);
      audio.samples.resize(frames);
      for (size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) {
          sum += static_cast<int16_t>(le16(body + (f * channels + c) * 2));
        }
        audio.samples[f] = static_cast<float>(sum / channels / 32768.0);
      }
      return "";
    }
    // Chunks are padded to even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return path + ": no data";
}

// A start past the end gives an empty slice with the rate kept. Clamping the start first keeps the
// subtraction for the count from wrapping. Neither time may be negative, since they are converted
// to size_t.
Audio slice(const Audio& audio, double from_seconds, double seconds) {
  Audio part;
  part.rate_hz = audio.rate_hz;
  const size_t from =
      std::min(audio.samples.size(), static_cast<size_t>(from_seconds * audio.rate_hz));
  const size_t count =
      std::min(audio.samples.size() - from, static_cast<size_t>(seconds * audio.rate_hz));
  part.samples.assign(audio.samples.begin() + long(from),
                      audio.samples.begin() + long(from + count));
  return part;
}

Envelope band_levels(const Audio& audio) {
  std::array<std::array<Biquad, 4>, band_count> filters;
  for (int b = 0; b < band_count; ++b) {
    const Biquad high = design(true, band_edges[b].low_hz, audio.rate_hz);
    const Biquad low = design(false, band_edges[b].high_hz, audio.rate_hz);
    // Copies, so the two equal sections in a row each keep their own history; the pair doubles the
    // slope of one.
    filters[b] = {high, high, low, low};
  }
  const size_t window = static_cast<size_t>(audio.rate_hz * window_seconds + 0.5);
  Envelope levels;
  std::array<double, band_count> energy{};
  size_t in_window = 0;
  for (const float sample : audio.samples) {
    for (int b = 0; b < band_count; ++b) {
      double y = sample;
      for (Biquad& section : filters[b]) y = section.step(y);
      energy[b] += y * y;
    }
    if (++in_window == window) {
      std::array<double, band_count> level;
      for (int b = 0; b < band_count; ++b) {
        level[b] = std::max(floor_db, 10 * std::log10(energy[b] / double(window) + 1e-30));
      }
      levels.push_back(level);
      // Only the energy starts afresh; the filters run on, as resetting them would put a transient
      // into each window. A last, incomplete window is dropped.
      energy = {};
      in_window = 0;
    }
  }
  return levels;
}

TuneComparison compare_tunes(const Audio& shorter, const Audio& longer) {
  TuneComparison result;
  Envelope a = band_levels(shorter);
  const Envelope b = band_levels(longer);
  char line[256];

  size_t lead_in = 0;
  while (lead_in < a.size() &&
         *std::max_element(a[lead_in].begin(), a[lead_in].end()) < silent_db) {
    ++lead_in;
  }
  // The lag search and the correlations now start at the first sound. A wholly silent recording
  // becomes empty here and fails the length check.
  a.erase(a.begin(), a.begin() + long(lead_in));
  result.lead_in_seconds = double(lead_in) * window_seconds;
  const auto windows_per_segment = static_cast<size_t>(segment_seconds / window_seconds);
  // Two segments are 2 * 200 windows. The second condition ensures that the search below has at
  // least one lag to try; the early return leaves same false.
  if (a.size() < 2 * windows_per_segment || a.size() > b.size()) {
    std::snprintf(
        line, sizeof line,
        "%.2f s of sound (after %.2f s of silence) and %.2f s: the first must be at least %.0f s "
        "and not longer than the second\n",
        double(a.size()) * window_seconds, result.lead_in_seconds, longer.seconds(),
        2 * segment_seconds);
    result.report = line;
    return result;
  }

  // Place: the lag at which the bands' envelopes follow each other best.
  std::vector<std::vector<double>> ea(band_count, std::vector<double>(a.size()));
  std::vector<std::vector<double>> eb = ea;
  for (size_t t = 0; t < a.size(); ++t) {
    for (int band = 0; band < band_count; ++band) ea[band][t] = a[t][band];
  }
  size_t best_lag = 0;
  double best = -2;
  // With 400 windows against 1000, lags 0 to 600 are tried. A flat band adds 0 to the sum and so
  // does not sway the choice.
  for (size_t lag = 0; lag + a.size() <= b.size(); ++lag) {
    double sum = 0;
    for (int band = 0; band < band_count; ++band) {
      for (size_t t = 0; t < a.size(); ++t) eb[band][t] = b[lag + t][band];
      sum += pearson(ea[band], eb[band]);
    }
    // Of equally good places the earliest is kept.
    if (sum > best) {
      best = sum;
      best_lag = lag;
    }
  }
  result.offset_seconds = double(best_lag) * window_seconds;
  std::snprintf(line, sizeof line,
                "%.2f s of sound after %.2f s of silence, placed at %.2f s of %.2f s\n",
                double(a.size()) * window_seconds, result.lead_in_seconds, result.offset_seconds,
                longer.seconds());
  result.report = line;

  // Time: each band's envelope at that place.
  bool same = true;
  for (int band = 0; band < band_count; ++band) {
    double loudest_a = floor_db, loudest_b = floor_db;
    for (size_t t = 0; t < a.size(); ++t) {
      // Filled again, because the search left the last lag it tried in eb, not the best one.
      eb[band][t] = b[best_lag + t][band];
      loudest_a = std::max(loudest_a, ea[band][t]);
      loudest_b = std::max(loudest_b, eb[band][t]);
    }
    const bool sound = loudest_a >= silent_db && loudest_b >= silent_db;
    const double r = pearson(ea[band], eb[band]);
    result.envelope_correlation[band] = r;
    const bool ok = sound && r >= minimum_correlation;
    same = same && ok;
    std::snprintf(line, sizeof line,
                  "  %-10s loudest %6.1f / %6.1f dB, envelopes correlate %.3f (at least %.2f)%s\n",
                  band_edges[band].name, loudest_a, loudest_b, r, minimum_correlation,
                  ok      ? ""
                  : sound ? "  <- differ"
                          : "  <- silent");
    result.report += line;
  }

  // Notes: each whole segment's semitone spectrum, up to one gain.
  const double start_a = result.lead_in_seconds, start_b = result.offset_seconds;
  // A remainder shorter than a segment gets no spectrum: of 5.3 s, the last 1.3 s are covered by
  // the envelopes only.
  for (double t = 0; t + segment_seconds <= double(a.size()) * window_seconds;
       t += segment_seconds) {
    const std::vector<double> sa = semitone_spectrum(shorter, start_a + t, segment_seconds);
    const std::vector<double> sb = semitone_spectrum(longer, start_b + t, segment_seconds);
    std::vector<double> difference(spectrum_bins);
    for (int i = 0; i < spectrum_bins; ++i) difference[i] = sa[i] - sb[i];
    std::vector<double> sorted = difference;
    std::nth_element(sorted.begin(), sorted.begin() + spectrum_bins / 2, sorted.end());
    // The median difference stands for the gain, as a few bins with missing notes barely move it,
    // where a mean would be pulled along.
    const double gain = sorted[spectrum_bins / 2];
    // The worst bin among those that carry notes (near the loudest of
    // either): one instrument missing leaves most bins alone but takes a
    // few of these far out.
    const double loudest =
        std::max(*std::max_element(sa.begin(), sa.end()), *std::max_element(sb.begin(), sb.end()));
    double squares = 0;
    int worst = -1;
    for (int i = 0; i < spectrum_bins; ++i) {
      squares += (difference[i] - gain) * (difference[i] - gain);
      // The loudest bin itself always passes the range test, so worst is a valid index after the
      // loop.
      if (std::max(sa[i], sb[i]) >= loudest - note_range_db &&
          (worst < 0 || std::fabs(difference[i] - gain) > std::fabs(difference[worst] - gain))) {
        worst = i;
      }
    }
    const double error = std::sqrt(squares / spectrum_bins);
    const bool sound = *std::max_element(sa.begin(), sa.end()) >= silent_db &&
                       *std::max_element(sb.begin(), sb.end()) >= silent_db;
    // 99 lies above both limits and keeps one entry per segment in the lists.
    result.spectrum_error_db.push_back(sound ? error : 99);
    result.worst_bin_db.push_back(sound ? std::fabs(difference[worst] - gain) : 99);
    // Both limits are needed: if 46 bins differ by 5 dB and two by 17, the gain is 5 and the rms
    // only 2.45 dB, within its limit, but a note bin 12 dB out still fails.
    const bool ok = sound && error <= maximum_spectrum_error_db &&
                    std::fabs(difference[worst] - gain) <= maximum_bin_error_db;
    same = same && ok;
    std::snprintf(line, sizeof line,
                  "  %5.1f-%4.1f s: spectra differ by %.2f dB rms (at most %.1f), most at %4.0f Hz "
                  "(%+.1f dB, at most %.0f)%s\n",
                  t, t + segment_seconds, error, maximum_spectrum_error_db,
                  lowest_bin_hz * std::pow(2, worst / 12.0), difference[worst] - gain,
                  maximum_bin_error_db,
                  ok      ? ""
                  : sound ? "  <- differ"
                          : "  <- silent");
    result.report += line;
  }
  result.same = same;
  return result;
}

}  // namespace dos_test
