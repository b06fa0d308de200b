#include "tools/music/instruments.h"

#include <cmath>

#include "tools/music/synth_math.h"

namespace music {
namespace {

// Playback rate of a sample at a period (the card's clock over the period).
constexpr double clock_hz = 3579364.0;
constexpr double rate_c3 = clock_hz / 214;  // about 16,726 Hz
constexpr double rate_b3 = clock_hz / 113;  // about 31,676 Hz

// sin(2 pi * numerator / denominator) for integers, reduced first so that
// equal residues give equal bits.
double sine_ratio(uint64_t numerator, uint64_t denominator) {
  return sine_turns(static_cast<double>(numerator % denominator) /
                    static_cast<double>(denominator));
}

// A sustained sample: `attack` bytes of onset, then a loop of `loop` bytes,
// then the loop's first two bytes again. `value(i, m)` gives the signal at
// index i, with m = i within the repeating part (i mod loop).
template <typename Value>
Instrument sustained(uint32_t attack, uint32_t loop, int peak, Value value) {
  std::vector<double> signal(attack + loop);
  for (uint32_t i = 0; i < attack + loop; ++i) signal[i] = value(i, i % loop);
  Instrument out;
  out.data = quantise(signal, peak);
  out.data.push_back(out.data[attack]);
  out.data.push_back(out.data[attack + 1]);
  out.loop_start = attack;
  out.loop_length = loop;
  return out;
}

// A one-shot drum of `seconds` at `rate`, faded to silence over its last
// 4 ms so that it ends without a step.
template <typename Value>
Instrument one_shot(double rate, double seconds, int peak, Value value) {
  uint32_t n = static_cast<uint32_t>(rate * seconds);
  n += n & 1;
  std::vector<double> signal(n);
  const double fade = rate * 0.004;
  for (uint32_t i = 0; i < n; ++i) {
    double v = value(i / rate);
    const double left = static_cast<double>(n - 1 - i);
    if (left < fade) v *= left / fade;
    signal[i] = v;
  }
  Instrument out;
  out.data = quantise(signal, peak);
  return out;
}

// Lead: a pulse whose width swings once per loop, under a saw one cycle per
// loop sharper, which beats against it at about 2 Hz at C-2.
Instrument lead() {
  constexpr uint32_t attack = 512, loop = 4096, cycles = loop / 32;
  return sustained(attack, loop, 100, [](uint32_t i, uint32_t m) {
    const double width = 0.5 + 0.2 * sine_ratio(m, loop);
    double pulse = 0, saw = 0;
    for (uint32_t k = 1; k <= 15; ++k) {
      const double roll = 1.0 / (1.0 + (k / 9.0) * (k / 9.0));
      pulse += 2.0 / (k * pi) * sine_turns(k * width / 2) *
               sine_ratio(k * m + 8, 32) * roll;
      if (k * (cycles + 1) * 2 < loop)
        saw += sine_ratio(uint64_t{k} * (cycles + 1) * m, loop) / k * roll;
    }
    double level = 1.0;
    if (i < attack) {
      const double rest = 1.0 - static_cast<double>(i) / attack;
      level = (i < 24 ? i / 24.0 : 1.0) * (1.0 + 0.4 * rest * rest);
    }
    return level * (0.7 * pulse + 0.4 * saw);
  });
}

// Chip: one cycle of a quarter-width pulse, the classic arpeggio sound.
Instrument chip() {
  Instrument out;
  for (int i = 0; i < 32; ++i)
    out.data.push_back(static_cast<int8_t>(i < 8 ? 72 : -24));
  out.data.push_back(out.data[0]);
  out.data.push_back(out.data[1]);
  out.loop_start = 0;
  out.loop_length = 32;
  return out;
}

// Pads: a triad (and the root's octave) in soft saw-like tones, each tone
// doubled one cycle per loop sharper, so that the chord beats slowly (about
// once a second at C-2). Cycle counts over the 8,192-byte loop put the
// third and fifth within 3 cents of equal temperament.
Instrument pad(uint32_t third_cycles) {
  constexpr uint32_t attack = 1024, loop = 8192;
  const uint32_t tones[4] = {256, third_cycles, 384, 512};
  const double weights[4] = {1.0, 0.8, 0.8, 0.3};
  return sustained(attack, loop, 100, [&](uint32_t i, uint32_t m) {
    double sum = 0;
    for (int t = 0; t < 4; ++t) {
      for (uint32_t k = 1; k <= 6; ++k) {
        const double a = weights[t] / (k * std::sqrt(static_cast<double>(k)));
        sum += a * sine_ratio(uint64_t{k} * tones[t] * m, loop);
        sum += 0.85 * a *
               sine_ratio(uint64_t{k} * (tones[t] + 1) * m + loop / 3, loop);
      }
    }
    if (i < attack) sum *= 0.5 - 0.5 * sine_turns(0.25 + 0.5 * i / attack);
    return sum;
  });
}

// Bass: a saw through a resonant two-pole low-pass whose cutoff falls from
// the 12th harmonic to below the 3rd over the onset, while the level settles
// to 72 %; the loop holds the settled sound.
Instrument bass() {
  constexpr uint32_t attack = 2048, loop = 256;
  constexpr double q = 1.8;
  return sustained(attack, loop, 110, [](uint32_t i, uint32_t m) {
    const double rest =
        i < attack ? 1.0 - static_cast<double>(i) / attack : 0.0;
    const double cutoff = 2.6 + 10.0 * rest * rest * rest * rest;
    const double level =
        (0.72 + 0.28 * rest * rest * rest) * (i < 16 ? i / 16.0 : 1.0);
    double sum = 0.4 * sine_ratio(m, 64);
    for (uint32_t k = 1; k <= 30; ++k) {
      const double r = k / cutoff;
      const double gain =
          1.0 / std::sqrt((1 - r * r) * (1 - r * r) + (r / q) * (r / q));
      sum += gain / k * sine_ratio(uint64_t{k} * m, 64);
    }
    return level * sum;
  });
}

// Kick: a sine falling from about 200 Hz to 48 Hz, a click of noise on top,
// driven into a soft limiter.
Instrument kick() {
  double phase = 0;
  Noise noise(0x4B1C);
  return one_shot(rate_c3, 0.30, 122, [&](double t) {
    const double f = 48 + 150 * exp_of(-t / 0.028);
    const double body = sine_turns(phase) * exp_of(-t / 0.2);
    phase += f / rate_c3;
    const double click = 0.5 * noise.next() * exp_of(-t / 0.0015);
    return soft_clip(1.8 * (body + click));
  });
}

// Snare: two falling tones for the drum body and a brightened, low-passed
// noise for the wires.
Instrument snare() {
  double phase1 = 0, phase2 = 0, previous = 0, wires = 0;
  Noise noise(0x5A4E);
  return one_shot(rate_c3, 0.24, 116, [&](double t) {
    const double body = 0.8 * sine_turns(phase1) * exp_of(-t / 0.045) +
                        0.3 * sine_turns(phase2) * exp_of(-t / 0.03);
    phase1 += (180 + 60 * exp_of(-t / 0.01)) / rate_c3;
    phase2 += 330 / rate_c3;
    const double n = noise.next();
    const double bright = 0.5 * n + 0.5 * (n - previous);
    previous = n;
    wires += 0.8 * (bright - wires);
    return soft_clip(1.3 * (body + 0.9 * wires * exp_of(-t / 0.075)));
  });
}

// Hats: high-passed noise with six detuned square tones for the metal.
Instrument hat(double decay, double seconds, uint32_t seed) {
  constexpr double metal_hz[6] = {3190, 4120, 5260, 6230, 7510, 8870};
  double phases[6] = {0, 0.13, 0.29, 0.41, 0.57, 0.71};
  double previous = 0, previous_high = 0;
  Noise noise(seed);
  return one_shot(rate_b3, seconds, 112, [&](double t) {
    double metal = 0;
    for (int k = 0; k < 6; ++k) {
      metal += phases[k] - std::floor(phases[k]) < 0.5 ? 1.0 : -1.0;
      phases[k] += metal_hz[k] / rate_b3;
    }
    const double x = 0.6 * noise.next() + 0.07 * metal;
    const double high = x - previous;  // first difference: a high-pass
    previous = x;
    const double higher = 0.5 * (high + previous_high);  // tame the very top
    previous_high = high;
    const double onset = t < 0.0008 ? t / 0.0008 : 1.0;
    return onset * higher * exp_of(-t / decay);
  });
}

}  // namespace

const std::vector<std::string>& instrument_names() {
  static const std::vector<std::string> names = {"kick",    "snare", "hat",
                                                 "openhat", "bass",  "lead",
                                                 "chip",    "major", "minor"};
  return names;
}

std::optional<Instrument> synthesise(const std::string& name) {
  if (name == "kick") return kick();
  if (name == "snare") return snare();
  if (name == "hat") return hat(0.018, 0.07, 0x4A77);
  if (name == "openhat") return hat(0.10, 0.32, 0x0FE1);
  if (name == "bass") return bass();
  if (name == "lead") return lead();
  if (name == "chip") return chip();
  if (name == "major") return pad(323);  // 2^(4/12) * 256 = 322.5
  if (name == "minor") return pad(304);  // 2^(3/12) * 256 = 304.4
  return std::nullopt;
}

}  // namespace music
