/*
 * Reduces a vector of samples to single figures for pitch, loudness and brightness. Three of the
 * functions turn a span in seconds into sample indexes, cut its end to the data and give 0 for an
 * empty span; the spectral one reads the whole vector. No state is shared, so calls can come in
 * any order.
 */
#pragma once
// Measures of synthesised sound: sign changes, loudness and brightness over stretches of samples
// at AudioClip::kSampleRate.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace sound_measures {

constexpr double kRate = AudioClip::kSampleRate;

// Sign changes per second over [from, to) seconds of the samples.
inline double CrossingsPerSecond(const std::vector<float>& s, double from = 0, double to = 1e9) {
  const size_t a = size_t(from * kRate);
  const size_t b = std::min(s.size(), size_t(to * kRate));
  // A change needs two samples; this also keeps b - a from wrapping below.
  if (b <= a + 1) return 0;
  size_t n = 0;
  // Zero counts as positive, so silence has no changes; a sine changes sign twice a cycle, so 440
  // Hz gives about 880.
  for (size_t i = a + 1; i < b; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return double(n) / (double(b - a) / kRate);
}

inline double WindowRms(const std::vector<float>& s, double from, double to) {
  const size_t a = size_t(from * kRate);
  const size_t b = std::min(s.size(), size_t(to * kRate));
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += double(s[i]) * s[i];
  return b > a ? std::sqrt(sum / double(b - a)) : 0;
}

inline double WindowPeak(const std::vector<float>& s, double from, double to) {
  const size_t a = size_t(from * kRate);
  const size_t b = std::min(s.size(), size_t(to * kRate));
  double p = 0;
  for (size_t i = a; i < b; ++i) p = std::max(p, double(std::fabs(s[i])));
  return p;
}

// Power-weighted mean frequency over half-overlapping frames of 1024 samples (radix-2 FFT, Hann
// window).
inline double SpectralCentroid(const std::vector<float>& s) {
  constexpr size_t kN = 1024;
  double weighted = 0, total = 0;
  std::vector<std::complex<double>> buf(kN);
  for (size_t start = 0; start < s.size(); start += kN / 2) {  // zero-padded past the end
    for (size_t i = 0; i < kN; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / (kN - 1));
      buf[i] = start + i < s.size() ? s[start + i] * w : 0.0;
    }
    for (size_t i = 1, j = 0; i < kN; ++i) {  // bit reversal
      size_t bit = kN >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      // j counts in step with i with its bits mirrored: i = 1 gives 512, i = 2 gives 256. Swapping
      // only when i < j keeps a pair from being swapped back.
      j ^= bit;
      if (i < j) std::swap(buf[i], buf[j]);
    }
    for (size_t len = 2; len <= kN; len <<= 1) {
      const std::complex<double> step = std::polar(1.0, -2 * M_PI / double(len));
      for (size_t i = 0; i < kN; i += len) {
        std::complex<double> w = 1;
        for (size_t k = 0; k < len / 2; ++k, w *= step) {
          const auto u = buf[i + k], v = buf[i + k + len / 2] * w;
          buf[i + k] = u + v;
          buf[i + k + len / 2] = u - v;
        }
      }
    }
    // Bin 0 is the constant offset and is left out; the bins above kN / 2 mirror those below for
    // real input.
    for (size_t k = 1; k < kN / 2; ++k) {
      const double p = std::norm(buf[k]);
      weighted += p * double(k) * kRate / kN;
      total += p;
    }
  }
  // Sums run over all frames, so loud frames weigh more; silence gives 0.
  return total > 0 ? weighted / total : 0;
}

}  // namespace sound_measures
