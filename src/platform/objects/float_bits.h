#pragma once
// A float's bit pattern and back, for comparing floats exactly (NaN equals itself, -0 differs
// from 0) and for storing them. Through memcpy: the browser's C++ library has no std::bit_cast.
// In the object model, which the store, audio and the rest of the engine build on.
#include <cstdint>
#include <cstring>

inline uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

inline float FloatFromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
