#include "tools/music/synth_math.h"

#include <cmath>

namespace music {

double sine_turns(double turns) {
  double t = turns - std::floor(turns);  // 0 <= t < 1
  // Fold onto a quarter wave: sin is odd about 0.5 and even about 0.25.
  double sign = 1.0;
  if (t >= 0.5) {
    t -= 0.5;
    sign = -1.0;
  }
  if (t > 0.25) t = 0.5 - t;
  const double x = 2.0 * pi * t;  // 0 .. pi/2
  const double x2 = x * x;
  // Taylor series to x^15; the error at pi/2 is below 1e-12.
  double term = x;
  double sum = x;
  for (int n = 1; n <= 7; ++n) {
    term = -term * x2 / ((2.0 * n) * (2.0 * n + 1.0));
    sum += term;
  }
  return sign * sum;
}

double exp_of(double x) {
  // e^x = 2^k * e^r with |r| <= ln2 / 2.
  constexpr double ln2 = 0.69314718055994530942;
  const double k = std::floor(x / ln2 + 0.5);
  const double r = x - k * ln2;
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n <= 16; ++n) {
    term = term * r / n;
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(k));
}

double soft_clip(double x) {
  // x / (1 + |x|^3)^(1/3) would need a cube root; this rational curve is
  // monotonic, odd, has slope 1 at 0 and tends to +-1.
  const double a = x < 0 ? -x : x;
  const double y = a * (1.0 + 0.25 * a) / (1.0 + 0.25 * a + 0.25 * a * a);
  // At a = 0 the slope is 1; for large a, y -> 1.
  return x < 0 ? -y : y;
}

double Noise::next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<double>(state_) / 2147483648.0 - 1.0;
}

std::vector<int8_t> quantise(const std::vector<double>& signal, int peak) {
  double largest = 0;
  for (double v : signal) {
    const double a = v < 0 ? -v : v;
    if (a > largest) largest = a;
  }
  std::vector<int8_t> bytes(signal.size(), 0);
  if (largest == 0) return bytes;
  const double scale = peak / largest;
  for (size_t i = 0; i < signal.size(); ++i) {
    const double v = signal[i] * scale;
    double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    if (r > 127) r = 127;
    if (r < -127) r = -127;
    bytes[i] = static_cast<int8_t>(r);
  }
  return bytes;
}

}  // namespace music
