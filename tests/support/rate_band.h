#pragma once
// Checks a count of chance events against the rate a rule states. The game's random numbers are
// seeded, so a count over many draws is a fixed number; the check is that it lies within four
// standard deviations of what the rate gives over that many draws, a band the tests make narrow
// enough, by their number of draws, that a nearby wrong rate falls outside it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

// Whether `count` of `draws` draws, each coming up with chance `rate`, is within the band.
inline ::testing::AssertionResult WithinRateBand(int64_t count, int64_t draws, double rate) {
  const double mean = static_cast<double>(draws) * rate;
  const double spread = 4 * std::sqrt(mean * (1 - rate));
  if (std::fabs(static_cast<double>(count) - mean) <= spread) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << count << " of " << draws << " draws, outside " << mean - spread << " to "
         << mean + spread << " (a rate of " << rate << ")";
}
