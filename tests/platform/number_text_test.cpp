#include "platform/store/number_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/objects/float_bits.h"

namespace {

TEST(NumberTextTest, FormatInt) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0"}, {7, "7"}, {-7, "-7"}, {2147483647, "2147483647"}, {INT32_MIN, "-2147483648"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatInt(value), text);
}

TEST(NumberTextTest, FormatFloat) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::pair<float, const char*> cases[] = {
      {4.8f, "4.8"},
      {-11.2f, "-11.2"},
      {16.0f, "16"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {1.6f * 3, "4.8"},
      {0.5f, "0.5"},
      {123456.75f, "123456.8"},
      {9999999.0f, "9999999"},
      {0.0001f, "0.0001"},
      {0.00012345678f, "0.0001234568"},
      {9.9999999e-5f, "0.0001"},  // rounds up to exponent -4: plain
      {1.2e-6f, "1.2E-06"},
      {1e-5f, "1E-05"},
      {12345678.0f, "1.234568E+07"},
      {1e7f, "1E+07"},
      {-2.5e20f, "-2.5E+20"},
      {std::numeric_limits<float>::max(), "3.402823E+38"},
      {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {inf, "Infinity"},
      {-inf, "-Infinity"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatFloat(value), text) << value;
}

// The text of every kind of float agrees with C's "%.7G" (the same rounding of the exact value,
// half to even, the same notation and exponent form), also where the fast plain-notation path and
// the general one meet: ties at the seventh digit, roundings up to the next power of ten, the
// bounds of plain notation, the grid coordinates of a world, and random bit patterns.
TEST(NumberTextTest, FormatFloatAgreesWithPrintfEverywhere) {
  auto printf7 = [](float v) {
    if (v == 0) return std::string("0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v));
    return std::string(buf);
  };
  std::vector<float> values = {1234567.5f, 1234568.5f, 0.12345675f, 9999999.5f, 999999.94f,
                               99999.996f, 1e-4f,      1.0001e-4f,  9.99999e6f, 1e6f,
                               1e7f,       0.1f,       0.3f,        1e-3f,      0.015625f};
  for (int k = -100000; k <= 100000; ++k) {
    values.push_back(static_cast<float>(k) * 1.6f);
    values.push_back(static_cast<float>(k) * 0.1f);
    values.push_back(static_cast<float>(k) / 1024.0f);
  }
  for (int e = -6; e <= 8; ++e) {
    const float p = std::pow(10.0f, static_cast<float>(e));
    for (float v = p; v < p * 1.0001f; v = std::nextafter(v, 2 * p)) values.push_back(v);
    for (float v = p; v > p * 0.9999f; v = std::nextafter(v, 0.0f)) values.push_back(v);
  }
  uint32_t x = 12345;
  for (int i = 0; i < 500000; ++i) {
    x = x * 1664525u + 1013904223u;
    const float v = FloatFromBits(x);
    if (std::isfinite(v)) values.push_back(v);
  }
  size_t wrong = 0;
  for (const float v : std::vector<float>(values)) {
    for (const float s : {v, -v}) {
      if (FormatFloat(s) != printf7(s) && ++wrong <= 10) {
        ADD_FAILURE() << "bits " << FloatBits(s) << ": " << FormatFloat(s) << " vs " << printf7(s);
      }
    }
  }
  EXPECT_EQ(wrong, 0u);
  std::string appended = "x";
  AppendFloat(appended, -4.8f);
  AppendInt(appended, -12);
  EXPECT_EQ(appended, "x-4.8-12");
}

TEST(NumberTextTest, ParseInt) {
  const std::pair<const char*, std::optional<int32_t>> cases[] = {
      {"0", 0},
      {" 12 ", 12},
      {"\t42\r\n", 42},
      {"+3", 3},
      {"-7", -7},
      {"-0", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"1.5", std::nullopt},
      {"1,5", std::nullopt},
      {"12abc", std::nullopt},
      {"1 2", std::nullopt},
      {"- 3", std::nullopt},
      {"+-3", std::nullopt},
      {"--3", std::nullopt},
      {"0x10", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ParseInt(text), expected) << '"' << text << '"';
  }
}

TEST(NumberTextTest, ParseFloat) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::pair<const char*, std::optional<float>> cases[] = {
      {" 12 ", 12.0f},
      {"+3", 3.0f},
      {"-0.5e1", -5.0f},
      {"4.8", 4.8f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"1E-06", 1e-6f},
      {"1e+5", 1e5f},
      {"2147483648", 2147483648.0f},
      {"-0", -0.0f},
      {"1e-50", 0.0f},  // too small for a float: zero, keeping the sign
      {"-1e-50", -0.0f},
      {"Infinity", inf},
      {"-inf", -inf},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"1,5", std::nullopt},
      {"12abc", std::nullopt},
      {"1.5.2", std::nullopt},
      {"1 5", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"+-1", std::nullopt},
      {"0x10", std::nullopt},
      {"nan(1)", std::nullopt},
      {"infinit", std::nullopt},
      {"1e39", std::nullopt},  // no float that large
      {"-1e39", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    const std::optional<float> got = ParseFloat(text);
    ASSERT_EQ(got.has_value(), expected.has_value()) << '"' << text << '"';
    if (got) {
      EXPECT_EQ(FloatBits(*got), FloatBits(*expected)) << '"' << text << "\" gave " << *got;
    }
  }
  for (const char* nan : {"NaN", "nan", "-NAN"}) {
    const std::optional<float> got = ParseFloat(nan);
    ASSERT_TRUE(got.has_value()) << nan;
    EXPECT_TRUE(std::isnan(*got)) << nan;
  }
}

TEST(NumberTextTest, FloatsSurviveFormatAndParse) {
  // Bit patterns spread over every exponent and both signs, plus the ends of the float range.
  int checked = 0;
  for (uint64_t b = 0; b <= 0xffffffffu; b += 65521) {
    const float x = FloatFromBits(static_cast<uint32_t>(b));
    if (!std::isfinite(x)) continue;
    const std::string text = FormatFloat(x);
    const std::optional<float> y = ParseFloat(text);
    ASSERT_TRUE(y.has_value()) << text;
    // Equal to 7 significant digits: same text again, and within half a unit of the 7th digit.
    ASSERT_EQ(FormatFloat(*y), text);
    ASSERT_LE(std::fabs(static_cast<double>(*y) - x), 6e-7 * std::fabs(x)) << text;
    ++checked;
  }
  EXPECT_GT(checked, 60000);
  for (float x : {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min()}) {
    const std::optional<float> y = ParseFloat(FormatFloat(x));
    ASSERT_TRUE(y.has_value()) << FormatFloat(x);
    EXPECT_EQ(FormatFloat(*y), FormatFloat(x));
  }
  for (float x :
       {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(ParseFloat(FormatFloat(x)), x);
  }
  const std::optional<float> nan = ParseFloat(FormatFloat(std::numeric_limits<float>::quiet_NaN()));
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
}

// Switches the C locale to German (decimal comma) for its lifetime, generating the locale into a
// temporary folder when the system has none installed.
class CommaLocale {
 public:
  CommaLocale() {
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
      active_ = true;
      return;
    }
    char dir[] = "/tmp/blockyard-locale-XXXXXX";
    if (!mkdtemp(dir)) return;
    dir_ = dir;
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + dir_ + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    setenv("LOCPATH", dir_.c_str(), 1);
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  ~CommaLocale() {
    std::setlocale(LC_ALL, "C");
    if (!dir_.empty()) {
      unsetenv("LOCPATH");
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }
  bool active() const { return active_; }

 private:
  bool active_ = false;
  std::string dir_;
};

// Recordings write frame steps and pointer positions with FormatExact: each must read back to
// the very value, or a replay drifts.
TEST(NumberTextTest, ExactTextReadsBackToTheSameValue) {
  const double doubles[] = {
      1.0 / 60, 0.1,        1.0 / 3, 0.016666666666666666,  2.5e-7, 0.09999999999999999, 1,
      0,        123456.789, 5e-324,  1.7976931348623157e308};
  for (const double d : doubles) {
    SCOPED_TRACE(d);
    const std::string text = FormatExact(d);
    EXPECT_EQ(ParseDouble(text), d) << text;
  }
  const float floats[] = {1280.5f, 0.1f, -3.25f, 1.0f / 3, 16777217.0f, 1e-38f, 3.4028235e38f, 0};
  for (const float f : floats) {
    SCOPED_TRACE(f);
    const std::string text = FormatExact(f);
    EXPECT_EQ(ParseFloat(text), f) << text;
    EXPECT_LE(text.size(), 15u);  // the shortest text, not every digit
  }
  EXPECT_EQ(FormatExact(0.1), "0.1");
  EXPECT_EQ(FormatExact(1280.5f), "1280.5");
}

TEST(NumberTextTest, IgnoresCommaDecimalLocale) {
  CommaLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no de_DE.UTF-8 locale and none could be generated";
  // The locale really is in force for the C library...
  char c_text[32];
  std::snprintf(c_text, sizeof c_text, "%.1f", 1.5);
  ASSERT_STREQ(c_text, "1,5");
  // ...and number text still uses '.'.
  EXPECT_EQ(FormatFloat(1.5f), "1.5");
  EXPECT_EQ(FormatFloat(-11.2f), "-11.2");
  EXPECT_EQ(FormatFloat(12345678.0f), "1.234568E+07");
  EXPECT_EQ(FormatFloat(1234567.0f), "1234567");  // no digit grouping
  EXPECT_EQ(FormatInt(-1234567), "-1234567");
  EXPECT_EQ(ParseFloat("1.5"), 1.5f);
  EXPECT_EQ(ParseFloat("-0.5e1"), -5.0f);
  EXPECT_EQ(ParseFloat("1,5"), std::nullopt);
  EXPECT_EQ(ParseInt("1.234"), std::nullopt);
  EXPECT_EQ(ParseInt(" -1234 "), -1234);
}

}  // namespace
