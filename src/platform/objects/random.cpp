#include "platform/objects/random.h"

#include <cmath>

namespace {

uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint32_t RotL(uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}

}  // namespace

Random::Random(uint64_t seed) {
  Seed(seed);
}

void Random::Seed(uint64_t seed) {
  // Two consecutive splitmix64 outputs are never both zero, so the state is never all zero.
  const uint64_t a = SplitMix64(seed);
  const uint64_t b = SplitMix64(seed);
  state_[0] = static_cast<uint32_t>(a);
  state_[1] = static_cast<uint32_t>(a >> 32);
  state_[2] = static_cast<uint32_t>(b);
  state_[3] = static_cast<uint32_t>(b >> 32);
}

uint32_t Random::NextU32() {
  // xoshiro128** 1.1 (Blackman and Vigna).
  const uint32_t result = RotL(state_[1] * 5, 7) * 9;
  const uint32_t t = state_[1] << 9;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = RotL(state_[3], 11);
  return result;
}

int32_t Random::Range(int32_t lo, int32_t hi) {
  if (hi <= lo) return lo;
  // The span fits 32 unsigned bits: at most 2^32 - 1.
  const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(hi) - static_cast<int64_t>(lo));
  // Lemire's multiply-and-reject: the high word of draw * span is uniform in [0, span) once the
  // low words below 2^32 mod span are rejected.
  uint64_t m = uint64_t{NextU32()} * span;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < span) {
    const uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      m = uint64_t{NextU32()} * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int32_t>(static_cast<int64_t>(lo) + static_cast<int64_t>(m >> 32));
}

float Random::Range(float lo, float hi) {
  if (std::isnan(lo) || std::isnan(hi)) return lo;
  const uint32_t draw = NextU32();
  // The ends are returned exactly, whatever rounding the interpolation below would do.
  if (draw == 0) return lo;
  if (draw == UINT32_MAX) return hi;
  // t in (0, 1). The arithmetic is in double (no overflow for any pair of finite floats), and the
  // multiply-add is an explicit fma so no compiler can contract or split it differently.
  const double t = static_cast<double>(draw) / 4294967295.0;
  const double d = static_cast<double>(hi) - static_cast<double>(lo);
  const double r = std::fma(d, t, static_cast<double>(lo));
  if (std::isnan(r)) return lo;  // -inf .. +inf
  const double low = lo < hi ? lo : hi;
  const double high = lo < hi ? hi : lo;
  return static_cast<float>(r < low ? low : (r > high ? high : r));
}
