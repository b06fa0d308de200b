// Arithmetic for the sample synthesiser that gives the same bits on every
// build: only additions, multiplications, divisions and floor (all exactly
// rounded), no library sine or exponential, and a fixed-seed noise source.
#pragma once

#include <cstdint>
#include <vector>

namespace music {

inline constexpr double pi = 3.14159265358979323846;

// sin(2 pi * turns), to within 1e-9.
double sine_turns(double turns);
// e^x for |x| <= 60, to within a few ulps' worth of relative error.
double exp_of(double x);
// A smooth limiter: x for small x, towards +-1 for large.
double soft_clip(double x);

// Fixed-seed white noise in [-1, 1).
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}
  double next();

 private:
  uint32_t state_;
};

// Signed 8-bit sample bytes from `signal`, scaled so that its largest
// magnitude becomes `peak` (1..127), rounded half away from zero.
std::vector<int8_t> quantise(const std::vector<double>& signal, int peak);

}  // namespace music
