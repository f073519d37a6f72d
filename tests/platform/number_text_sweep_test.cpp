// The browser build formats and parses floats with the C library, the native one with
// std::to_chars / std::from_chars: both must give the same texts and the same values, or a save
// written by one would read differently in the other. (In the C locale, as WebAssembly has only
// that one.)
#include "platform/store/number_text_paths.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

uint32_t Bits(float f) {
  return std::bit_cast<uint32_t>(f);
}

float FromBits(uint32_t b) {
  return std::bit_cast<float>(b);
}

uint64_t Bits(double d) {
  return std::bit_cast<uint64_t>(d);
}

// Special and boundary floats, then bit patterns spread over every exponent and both signs.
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
  for (uint64_t b = 0; b <= 0xffffffffu; b += 65521)
    v.push_back(FromBits(static_cast<uint32_t>(b)));
  return v;
}

std::string CText(float v) {
  std::string s;
  number_text_c::AppendFloat(s, v);
  return s;
}

std::string CharconvText(float v) {
  std::string s;
  number_text_charconv::AppendFloat(s, v);
  return s;
}

// Decimal texts of ScanDecimal's grammar (no sign) that reach every corner of the float and
// double ranges: overflow, the largest values, subnormals, values that round to zero, ties, long
// digit strings, and a spread of random ones.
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

// The decimal exponent of the first non-zero digit, as ParseFloat passes it.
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

TEST(NumberTextPathsTest, FormatGivesTheSameText) {
  int differ = 0;
  for (float v : Floats()) {
    if (CText(v) != CharconvText(v) && ++differ <= 10) {
      ADD_FAILURE() << "bits " << Bits(v) << ": C " << CText(v) << ", charconv " << CharconvText(v);
    }
  }
  EXPECT_EQ(differ, 0);
  std::string appended = "x";
  number_text_c::AppendFloat(appended, 2.5e20f);
  EXPECT_EQ(appended, "x2.5E+20");
}

TEST(NumberTextPathsTest, ParseGivesTheSameFloat) {
  std::vector<std::string> texts = DecimalTexts();
  for (float v : Floats()) {
    if (std::isfinite(v) && !std::signbit(v)) texts.push_back(CText(v));
  }
  int differ = 0;
  for (const std::string& s : texts) {
    const std::optional<float> c = number_text_c::ParseDecimal(s, LeadExponent(s));
    const std::optional<float> cc = number_text_charconv::ParseDecimal(s, LeadExponent(s));
    const bool same = c.has_value() == cc.has_value() && (!c || Bits(*c) == Bits(*cc));
    if (!same && ++differ <= 10) {
      ADD_FAILURE() << s << ": C " << (c ? std::to_string(Bits(*c)) : "none") << ", charconv "
                    << (cc ? std::to_string(Bits(*cc)) : "none");
    }
  }
  EXPECT_EQ(differ, 0);
  // Too large has no float; too small reads as zero.
  EXPECT_EQ(number_text_c::ParseDecimal("1e39", 39), std::nullopt);
  EXPECT_EQ(number_text_c::ParseDecimal("1e-50", -50), 0.0f);
}

TEST(NumberTextPathsTest, ParseDoubleGivesTheSameDouble) {
  std::vector<std::string> texts = DecimalTexts();
  const std::vector<std::string> signed_or_bad = {
      "-4.8", "-0", "-1e-400", "-1e309", "+1",  " 1",        "1 ",   "",    "-",     ".",
      "e5",   "1e", "1e+",     "inf",    "nan", "-infinity", "0x10", "1,5", "1.2.3", "--1"};
  texts.insert(texts.end(), signed_or_bad.begin(), signed_or_bad.end());
  int differ = 0;
  for (const std::string& s : texts) {
    const std::optional<double> c = number_text_c::ParseDouble(s);
    const std::optional<double> cc = number_text_charconv::ParseDouble(s);
    const bool same = c.has_value() == cc.has_value() && (!c || Bits(*c) == Bits(*cc));
    if (!same && ++differ <= 10) {
      ADD_FAILURE() << "'" << s << "': C " << (c ? std::to_string(*c) : "none") << ", charconv "
                    << (cc ? std::to_string(*cc) : "none");
    }
  }
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(number_text_c::ParseDouble("0.1"), 0.1);
  EXPECT_EQ(number_text_c::ParseDouble("+1"), std::nullopt);
  EXPECT_EQ(number_text_c::ParseDouble("1e309"), std::nullopt);
}

TEST(NumberTextPathsTest, ShortestDoubleIsTheSame) {
  int differ = 0;
  for (float v : Floats()) {
    const std::optional<double> c = number_text_c::ShortestDouble(v);
    const std::optional<double> cc = number_text_charconv::ShortestDouble(v);
    const bool same = c.has_value() == cc.has_value() && (!c || Bits(*c) == Bits(*cc));
    if (!same && ++differ <= 10) {
      ADD_FAILURE() << "bits " << Bits(v) << ": C " << (c ? std::to_string(*c) : "none")
                    << ", charconv " << (cc ? std::to_string(*cc) : "none");
    }
  }
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(number_text_c::ShortestDouble(4.8f), 4.8);
}

}  // namespace
