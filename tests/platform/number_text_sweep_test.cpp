// The floats' number text over sweeps that reach every kind of value, held to the conversions
// whose texts the game has always written: C's "%.7G" for FormatFloat, and the C++ library's
// std::to_chars / std::from_chars for the rest. The game itself writes with {fmt} and reads with
// fast_float, in the browser (whose C++ library has no floating-point std::to_chars) as natively,
// so a save or a recording reads the same in both and as it did before.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/objects/float_bits.h"
#include "platform/store/number_text.h"

namespace {

uint64_t DoubleBits(double d) {
  return std::bit_cast<uint64_t>(d);
}

// Special and boundary floats, then bit patterns spread over every exponent and both signs (NaNs
// with either sign among them).
std::vector<float> Floats() {
  constexpr float kMax = std::numeric_limits<float>::max();
  std::vector<float> v = {0.0f,
                          -0.0f,
                          4.8f,
                          -11.2f,
                          1.6f * 3,
                          123456.75f,
                          1234567.5f,
                          9999999.5f,
                          99999.996f,
                          9.9999999e-5f,
                          1e-4f,
                          1e7f,
                          12345678.0f,
                          16777216.0f,
                          123456792.0f,
                          1e13f,
                          1e14f,
                          1.2e-6f,
                          0.1f,
                          0.5f,
                          kMax,
                          -kMax,
                          std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (int e = -149; e <= 127; ++e) v.push_back(std::ldexp(1.0f, e));  // powers of two
  for (int e = -45; e <= 38; ++e) {  // powers of ten and their neighbours
    const float p = std::pow(10.0f, static_cast<float>(e));
    v.insert(v.end(), {p, std::nextafter(p, 0.0f), std::nextafter(p, kMax)});
  }
  for (uint64_t b = 0; b <= 0xffffffffu; b += 65521)
    v.push_back(FloatFromBits(static_cast<uint32_t>(b)));
  return v;
}

// The same for doubles: where plain and scientific notation meet (up to 10^22, which a double's
// 17 digits reach in plain notation), integers past 2^53, subnormals, and random bit patterns.
std::vector<double> Doubles() {
  std::vector<double> v = {0.0,
                           -0.0,
                           0.1,
                           1.0 / 3,
                           1.0 / 60,
                           0.016056272,
                           2.5e-7,
                           1e-5,
                           1e-4,
                           1.5e-4,
                           123456.789,
                           9007199254740993.0,
                           1e16,
                           1.2345678901234567e16,
                           1e21,
                           1e22,
                           1.2345678901234567e21,
                           1.2345678901234567e22,
                           1e23,
                           1e100,
                           1e-100,
                           5e-324,
                           2.2250738585072014e-308,
                           1.7976931348623157e308,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (int e = -30; e <= 30; ++e) {
    const double p = std::pow(10.0, e);
    v.insert(v.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300), 7 * p, 1.25 * p});
  }
  for (int e = -1074; e <= 1023; e += 7) v.push_back(std::ldexp(1.0, e));
  std::mt19937_64 rng(11);
  for (int i = 0; i < 100000; ++i) v.push_back(std::bit_cast<double>(rng()));
  return v;
}

// Decimal texts of the unsigned grammar that reach every corner of the float and double ranges:
// overflow, the largest values, subnormals, values that round to zero, ties, long digit strings,
// and a spread of random ones.
std::vector<std::string> DecimalTexts() {
  std::vector<std::string> t = {"0",
                                "0.0",
                                "000",
                                ".5",
                                "5.",
                                "4.8",
                                "1e0",
                                "1E+2",
                                "1e-2",
                                "0.1",
                                "16777217",
                                "3.4028234663852886e38",
                                "3.4028235e38",
                                "3.40282357e38",
                                "3.4028236e38",
                                "1e39",
                                "1e308",
                                "1.7976931348623157e308",
                                "1.7976931348623159e308",
                                "1e309",
                                "1e99999",
                                "1.17549435e-38",
                                "1.4e-45",
                                "1e-45",
                                "7.006492e-46",
                                "7.1e-46",
                                "7e-46",
                                "1e-46",
                                "4.9406564584124654e-324",
                                "2.4703282292062328e-324",
                                "2.4703282292062327e-324",
                                "1e-400",
                                "0e999",
                                "0.000000000000000000000000000000000000000000001",
                                "123456789012345678901234567890",
                                "0.30000000000000000555",
                                "9007199254740993",
                                "1.00000005960464477539062",
                                "1.000000059604644775390625"};
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> digit(0, 9), length(1, 20), exponent(-60, 60);
  for (int i = 0; i < 3000; ++i) {
    std::string s;
    const int n = length(rng);
    for (int k = 0; k < n; ++k) s += static_cast<char>('0' + digit(rng));
    if (i % 2) s.insert(s.size() / 2, ".");
    if (i % 3) s += "e" + std::to_string(exponent(rng));
    t.push_back(s);
  }
  return t;
}

// --- the references ---

std::string Printf7G(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  if (v == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v));
  return buf;
}

template <typename T>
std::string ToChars(T v) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : "error";
}

// The decimal exponent of the first non-zero digit.
int64_t LeadExponent(const std::string& s) {
  const size_t e = s.find_first_of("eE");
  const std::string mantissa = s.substr(0, e);
  const int64_t exp = e == std::string::npos ? 0 : std::stoll(s.substr(e + 1));
  const size_t dot = mantissa.find('.');
  const std::string whole = mantissa.substr(0, dot);
  const size_t first = whole.find_first_not_of('0');
  if (first != std::string::npos) return static_cast<int64_t>(whole.size() - first) - 1 + exp;
  const std::string frac = dot == std::string::npos ? "" : mantissa.substr(dot + 1);
  const size_t nz = frac.find_first_not_of('0');
  return (nz == std::string::npos ? -1 : -static_cast<int64_t>(nz) - 1) + exp;
}

// An unsigned decimal text's float: none when too large, zero when too small.
std::optional<float> FromCharsFloat(const std::string& s) {
  float value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec == std::errc::result_out_of_range) {
    if (LeadExponent(s) >= 0) return std::nullopt;
    return 0.0f;
  }
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// ParseDouble's grammar, then std::from_chars, which refuses what is out of the double range.
std::optional<double> FromCharsDouble(const std::string& s) {
  static const std::regex grammar(R"(-?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)");
  if (!std::regex_match(s, grammar)) return std::nullopt;
  double d = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return d;
}

std::string BitsText(std::optional<float> f) {
  return f ? std::to_string(FloatBits(*f)) : "none";
}

std::string BitsText(std::optional<double> d) {
  return d ? std::to_string(DoubleBits(*d)) : "none";
}

// Each case that differs fails with the first few shown.
class Differences {
 public:
  template <typename Shown>
  void Check(bool same, const Shown& shown) {
    if (!same && ++count_ <= 10) ADD_FAILURE() << shown();
  }
  ~Differences() { EXPECT_EQ(count_, 0); }

 private:
  int count_ = 0;
};

TEST(NumberTextSweepTest, FormatFloatIsPrintfs7G) {
  Differences d;
  for (const float v : Floats()) {
    d.Check(FormatFloat(v) == Printf7G(v), [&] {
      return "bits " + std::to_string(FloatBits(v)) + ": " + FormatFloat(v) + ", printf " +
             Printf7G(v);
    });
  }
  std::string appended = "x";
  AppendFloat(appended, 2.5e20f);
  EXPECT_EQ(appended, "x2.5E+20");
}

TEST(NumberTextSweepTest, ParseFloatIsFromChars) {
  std::vector<std::string> texts = DecimalTexts();
  for (const float v : Floats()) {
    if (std::isfinite(v) && !std::signbit(v)) {
      texts.push_back(FormatFloat(v));
      texts.push_back(ToChars(v));
    }
  }
  Differences d;
  for (const std::string& s : texts) {
    const std::optional<float> want = FromCharsFloat(s);
    for (const bool negative : {false, true}) {
      std::optional<float> signed_want = want;
      if (want && negative) signed_want = -*want;
      const std::optional<float> got = ParseFloat(negative ? "-" + s : s);
      d.Check(BitsText(got) == BitsText(signed_want), [&] {
        return (negative ? "-" : "") + s + ": " + BitsText(got) + ", from_chars " +
               BitsText(signed_want);
      });
    }
  }
  // Too large has no float; too small reads as zero.
  EXPECT_EQ(ParseFloat("1e39"), std::nullopt);
  EXPECT_EQ(ParseFloat("1e-50"), 0.0f);
}

TEST(NumberTextSweepTest, ParseDoubleIsFromChars) {
  std::vector<std::string> texts = DecimalTexts();
  const std::vector<std::string> signed_or_bad = {
      "-4.8", "-0", "-1e-400", "-1e309", "+1",  " 1",        "1 ",   "",    "-",     ".",
      "e5",   "1e", "1e+",     "inf",    "nan", "-infinity", "0x10", "1,5", "1.2.3", "--1"};
  texts.insert(texts.end(), signed_or_bad.begin(), signed_or_bad.end());
  for (const double v : Doubles()) {
    if (std::isfinite(v)) texts.push_back(ToChars(v));
  }
  Differences d;
  for (const std::string& s : texts) {
    const std::optional<double> got = ParseDouble(s), want = FromCharsDouble(s);
    d.Check(BitsText(got) == BitsText(want),
            [&] { return "'" + s + "': " + BitsText(got) + ", from_chars " + BitsText(want); });
  }
  EXPECT_EQ(ParseDouble("0.1"), 0.1);
  EXPECT_EQ(ParseDouble("+1"), std::nullopt);
  EXPECT_EQ(ParseDouble("1e309"), std::nullopt);
}

TEST(NumberTextSweepTest, FormatExactIsToChars) {
  Differences d;
  for (const float v : Floats()) {
    d.Check(FormatExact(v) == ToChars(v), [&] {
      return "float bits " + std::to_string(FloatBits(v)) + ": " + FormatExact(v) + ", to_chars " +
             ToChars(v);
    });
  }
  for (const double v : Doubles()) {
    d.Check(FormatExact(v) == ToChars(v), [&] {
      return "double bits " + std::to_string(DoubleBits(v)) + ": " + FormatExact(v) +
             ", to_chars " + ToChars(v);
    });
  }
  EXPECT_EQ(FormatExact(123456792.0f), "123456792");  // plain: the value's own digits
  EXPECT_EQ(FormatExact(1e-4), "1e-04");              // shorter than "0.0001"
  EXPECT_EQ(FormatExact(1e-3), "0.001");              // as long: plain
}

// The double of the float's shortest text, as std::from_chars reads std::to_chars's text; the
// float's own value when that double lies beyond the float range (the largest float's
// "3.4028235e+38").
TEST(NumberTextSweepTest, ShortestDoubleReadsTheShortestText) {
  Differences d;
  for (const float v : Floats()) {
    double want = static_cast<double>(v);
    if (std::isfinite(v)) {
      const std::string text = ToChars(v);
      double read = 0;
      std::from_chars(text.data(), text.data() + text.size(), read);
      if (std::fabs(read) <= std::numeric_limits<float>::max()) want = read;
    }
    const double got = ShortestDouble(v);
    d.Check(DoubleBits(got) == DoubleBits(want) || (std::isnan(got) && std::isnan(want)), [&] {
      return "bits " + std::to_string(FloatBits(v)) + ": " + ToChars(got) + ", from_chars " +
             ToChars(want);
    });
  }
  EXPECT_EQ(ShortestDouble(4.8f), 4.8);
  EXPECT_EQ(ShortestDouble(123456792.0f), 123456792.0);
}

}  // namespace
