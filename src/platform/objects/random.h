#pragma once

// The game's seeded random numbers. The generator (xoshiro128**, seeded through splitmix64) and
// the mapping to ranges are our own code, so a seed gives the same draws on every platform and
// compiler; std:: distributions are implementation-defined and are not used.

#include <cstdint>

class Random {
 public:
  explicit Random(uint64_t seed = 1);

  // Restarts the sequence: after Seed(s) the draws are those of Random(s).
  void Seed(uint64_t seed);

  // The next 32 uniformly distributed bits.
  uint32_t NextU32();

  // A uniform integer in [lo, hi): lo inclusive, hi exclusive, without modulo bias. Returns lo
  // (and draws nothing) when hi <= lo. Works for the whole int32_t range.
  int32_t Range(int32_t lo, int32_t hi);

  // A uniform float between lo and hi, both ends included (each end can actually be returned).
  // With hi < lo the result lies in [hi, lo]. Returns lo when either bound is NaN or when the
  // bounds are infinities of opposite sign.
  float Range(float lo, float hi);

 private:
  uint32_t state_[4];
};
