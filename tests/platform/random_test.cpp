/*
 * Checks the Random generator: the bounds of its integer and float ranges, how evenly draws
 * spread, and what a seed guarantees. Integer ranges leave out the upper bound while float ranges
 * include both. Every generator here has a fixed seed, so the statistical checks give the same
 * result on each run and their tolerances are not a source of chance failures. A change to the
 * algorithm or to how many numbers a call consumes shows up in the reference sequence at the end.
 */
#include "platform/objects/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace {

// A range with hi left out, so {0, 1} can give only 0.
struct IntRange {
  int32_t lo, hi;
};

TEST(RandomTest, IntDrawsStayInsideHalfOpenRange) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const IntRange cases[] = {{0, 10},          {-5, 5},          {-3, -1},     {0, 1},
                            {kMin, kMin + 3}, {kMax - 3, kMax}, {kMin, kMax}, {-1000000, 1000000}};
  Random rng(12345);
  for (const IntRange& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.lo << ", " << c.hi << ")");
    // Needs 64 bits: from kMin to kMax the span is 4294967295, which does not fit in int32_t.
    const int64_t span = int64_t{c.hi} - c.lo;
    std::set<int32_t> seen;
    for (int n = 0; n < 20000; ++n) {
      const int32_t v = rng.Range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi);
      if (span <= 16) seen.insert(v);
    }
    // Small ranges: every value, and only those, turns up.
    if (span <= 16) {
      // The asserts above already keep each draw inside the range, so as many distinct values as
      // the span means that none was missed.
      EXPECT_EQ(static_cast<int64_t>(seen.size()), span);
    }
  }
}

// The twin has the same seed and makes no range calls, so an equal next number proves that the
// three empty ranges consumed nothing. The last of them would overflow if hi - lo were taken in 32
// bits.
TEST(RandomTest, EmptyIntRangeReturnsLoAndDrawsNothing) {
  Random rng(9), twin(9);
  EXPECT_EQ(rng.Range(5, 5), 5);
  EXPECT_EQ(rng.Range(5, -3), 5);
  EXPECT_EQ(rng.Range(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()),
            std::numeric_limits<int32_t>::max());
  EXPECT_EQ(rng.NextU32(), twin.NextU32());
}

TEST(RandomTest, IntDrawsHaveNoModuloBias) {
  // A span of 3 * 2^30: taking the draw modulo the span would put half the results in the first
  // third of the range instead of a third.
  constexpr int32_t lo = std::numeric_limits<int32_t>::min();
  // The sum is made in 64 bits and comes to 2^30, which fits the cast back.
  constexpr int32_t hi = static_cast<int32_t>(int64_t{lo} + 3 * (int64_t{1} << 30));
  Random rng(77);
  int first_third = 0;
  constexpr int kDraws = 60000;
  for (int n = 0; n < kDraws; ++n) {
    if (rng.Range(lo, hi) < lo + (int32_t{1} << 30)) ++first_third;
  }
  // An even spread has a standard deviation of about 0.002 here, so 0.015 leaves ample room yet
  // stays far from the one half that a modulo would give.
  EXPECT_NEAR(static_cast<double>(first_third) / kDraws, 1.0 / 3.0, 0.015);

  // Six faces, equally often.
  int faces[6] = {};
  for (int n = 0; n < kDraws; ++n) ++faces[rng.Range(0, 6)];
  // Each face is expected 10000 times, give or take 1000.
  for (int count : faces) EXPECT_NEAR(count, kDraws / 6, kDraws / 60);
}

struct FloatRange {
  float lo, hi;
};

TEST(RandomTest, FloatDrawsStayInsideClosedRange) {
  const float kBig = std::numeric_limits<float>::max();
  // Includes reversed bounds, a single point and a range whose width overflows float to infinity.
  const FloatRange cases[] = {{0, 1}, {-1, 1},       {-1000.5f, 20.25f}, {3, 1},
                              {5, 5}, {-kBig, kBig}, {1e-30f, 1e30f},    {-1e30f, 1e-30f}};
  Random rng(4);
  for (const FloatRange& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.lo << ", " << c.hi << "]");
    const float low = std::fmin(c.lo, c.hi), high = std::fmax(c.lo, c.hi);
    // A double, since adding up draws near the largest float would overflow a float.
    double sum = 0;
    constexpr int kDraws = 20000;
    for (int n = 0; n < kDraws; ++n) {
      const float v = rng.Range(c.lo, c.hi);
      ASSERT_GE(v, low);
      ASSERT_LE(v, high);
      sum += v;
    }
    // The draws spread over the range rather than cluster at one end.
    const double mid = (static_cast<double>(low) + high) / 2;
    // For {5, 5} the tolerance is 0, which still passes because the sum of fives is exact.
    EXPECT_NEAR(sum / kDraws, mid, (static_cast<double>(high) - low) * 0.02);
  }
}

// In each case the bounds are neighbouring floats with nothing between them, so every draw has to
// be one end or the other, and neither may be rare.
TEST(RandomTest, FloatDrawsReachBothEnds) {
  const FloatRange cases[] = {{1.0f, std::nextafter(1.0f, 2.0f)},
                              {0.0f, std::numeric_limits<float>::denorm_min()},
                              {-2.0f, std::nextafter(-2.0f, 0.0f)}};
  Random rng(5);
  for (const FloatRange& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.lo << ", " << c.hi << "]");
    int lo_count = 0, hi_count = 0;
    for (int n = 0; n < 1000; ++n) {
      const float v = rng.Range(c.lo, c.hi);
      if (v == c.lo) ++lo_count;
      if (v == c.hi) ++hi_count;
    }
    EXPECT_EQ(lo_count + hi_count, 1000);
    EXPECT_GT(lo_count, 300);
    EXPECT_GT(hi_count, 300);
  }
}

TEST(RandomTest, FloatRangeWithNanBoundReturnsLo) {
  Random rng(6);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN is unequal to itself, so EXPECT_EQ could not check this.
  EXPECT_TRUE(std::isnan(rng.Range(nan, 1.0f)));
  EXPECT_EQ(rng.Range(1.0f, nan), 1.0f);
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(rng.Range(-inf, inf), -inf);
}

TEST(RandomTest, SameSeedSameSequenceAndSeedRestarts) {
  Random a(2024), b(2024);
  std::vector<uint32_t> first;
  for (int n = 0; n < 1000; ++n) {
    const uint32_t v = a.NextU32();
    first.push_back(v);
    ASSERT_EQ(v, b.NextU32());
    // Mixing in both kinds of range shows that equal generators also stay in step across calls
    // that consume numbers.
    ASSERT_EQ(a.Range(-50, 50), b.Range(-50, 50));
    ASSERT_EQ(a.Range(-1.5f, 8.0f), b.Range(-1.5f, 8.0f));
  }
  a.Seed(2024);
  for (int n = 0; n < 1000; ++n) {
    ASSERT_EQ(a.NextU32(), first[n]);
    // The results are dropped but the calls must stay: the recorded values had these draws between
    // them.
    a.Range(-50, 50);
    a.Range(-1.5f, 8.0f);
  }
}

TEST(RandomTest, DifferentSeedsGiveDifferentSequences) {
  // 0 and 1 << 32 agree in their low 32 bits, so a seed cut to 32 bits would give the same
  // sequence twice and shrink the set.
  const uint64_t seeds[] = {0, 1, 2, 3, 1ull << 32, ~0ull};
  std::set<std::vector<uint32_t>> sequences;
  for (uint64_t seed : seeds) {
    Random rng(seed);
    std::vector<uint32_t> seq;
    seq.reserve(8);
    for (int n = 0; n < 8; ++n) seq.push_back(rng.NextU32());
    sequences.insert(seq);
  }
  EXPECT_EQ(sequences.size(), std::size(seeds));
}

// Expected values come from a separate implementation of the published algorithms (splitmix64
// seeding, xoshiro128** 1.1, multiply-and-reject ranges, exact-arithmetic interpolation for
// floats). A seed must give these on every platform: worlds are generated from seeds.
TEST(RandomTest, MatchesReferenceSequence) {
  Random u(7);
  const uint32_t expected_u32[] = {0x6b5a8e41, 0x5ca521a4, 0xb262844a,
                                   0xd5eb7f3c, 0x7bcd5fc6, 0x3dcc7167};
  for (uint32_t e : expected_u32) EXPECT_EQ(u.NextU32(), e);

  Random r(42);
  for (int32_t e : {41, 96, 0, 53, 65, 59, 68, 52}) EXPECT_EQ(r.Range(0, 100), e);
  // Seeding again makes the wide range start from the same numbers as the one above. Both first
  // results lie about 0.414 of the way into their range: 41 of 100, and -370648535 between the
  // int32_t limits.
  r.Seed(42);
  for (int32_t e : {-370648535, 2017721039, -2130372514, 169811621}) {
    EXPECT_EQ(r.Range(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()), e);
  }

  Random f(3);
  for (float e :
       {3.4246156215667725f, 6.676685810089111f, 6.022998809814453f, 1.4267891645431519f}) {
    // Compared exactly, without a tolerance, because a seed must give the same bits everywhere.
    EXPECT_EQ(f.Range(-2.5f, 10.0f), e);
  }
}

}  // namespace
