#include "platform/store/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

#include "platform/store/number_text_paths.h"

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Removes an optional leading sign; returns true when it was '-'.
bool TakeSign(std::string_view& s) {
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    const bool negative = s.front() == '-';
    s.remove_prefix(1);
    return negative;
  }
  return false;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// Checks the decimal grammar digits [. digits] [e [sign] digits] (at least one mantissa digit) and
// returns the decimal exponent of the first non-zero digit (0 for "1", -1 for "0.5", 2 for "1e2"),
// saturated far outside the float range. Returns false when the text does not fit the grammar.
bool ScanDecimal(std::string_view s, int64_t* exponent) {
  constexpr int64_t kSaturate = 1'000'000;
  size_t i = 0;
  int64_t int_digits = 0;          // digits before '.', after leading zeros
  int64_t leading_frac_zeros = 0;  // zeros after '.' before the first non-zero digit
  bool seen_nonzero = false;
  bool any_digit = false;
  while (i < s.size() && IsDigit(s[i])) {
    any_digit = true;
    if (s[i] != '0') seen_nonzero = true;
    if (seen_nonzero && int_digits < kSaturate) ++int_digits;
    ++i;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) {
      any_digit = true;
      if (s[i] != '0') seen_nonzero = true;
      if (!seen_nonzero && leading_frac_zeros < kSaturate) ++leading_frac_zeros;
      ++i;
    }
  }
  if (!any_digit) return false;
  int64_t exp_value = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      exp_negative = s[i] == '-';
      ++i;
    }
    if (i >= s.size() || !IsDigit(s[i])) return false;
    while (i < s.size() && IsDigit(s[i])) {
      if (exp_value < kSaturate) exp_value = exp_value * 10 + (s[i] - '0');
      ++i;
    }
    if (exp_negative) exp_value = -exp_value;
  }
  if (i != s.size()) return false;
  *exponent = (int_digits > 0 ? int_digits - 1 : -(leading_frac_zeros + 1)) + exp_value;
  return true;
}

}  // namespace

void AppendInt(std::string& out, int32_t v) {
  char buf[16];
  const auto result = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, result.ptr);
}

std::string FormatInt(int32_t v) {
  std::string text;
  AppendInt(text, v);
  return text;
}

namespace {

// Powers of ten up to 10^10: exact doubles.
constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};

// The plain-notation cases without std::to_chars: a finite non-zero float whose magnitude lies in
// [1e-4, 1e7). Its value times 10^(6 - exponent) is exact in a double (24 bits of the float times
// at most 24 bits of 5^10), so rounding that to an integer of 7 digits, half to even, is the
// correct rounding of the exact value, as std::to_chars does it. False, with nothing appended,
// for any other value or when the rounding carries it to 10^7.
bool AppendPlainFloat(std::string& out, float v) {
  const double a = std::fabs(static_cast<double>(v));
  if (!(a >= 1e-4 && a < 1e7)) return false;
  int e = 6;  // the decimal exponent of the leading digit: a * 10^(6 - e) in [1e6, 1e7)
  double p = a;
  while (p < 1e6) {
    if (--e < -4) return false;
    p = a * kPow10[6 - e];
  }
  double r = std::floor(p);
  const double frac = p - r;  // exact: p has no bits below 2^-48 of its size
  if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2) != 0)) r += 1;
  auto digits = static_cast<uint32_t>(r);
  if (digits >= 10000000) {  // rounded up to the next power of ten
    if (e == 6) return false;
    digits /= 10;
    ++e;
  }
  char d[7];
  for (int i = 6; i >= 0; --i) {
    d[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  int last = 6;  // the last digit worth writing
  while (last > 0 && d[last] == '0') --last;
  if (v < 0) out += '-';
  if (e >= 0) {
    out.append(d, static_cast<size_t>(e) + 1);
    if (last > e) {
      out += '.';
      out.append(d + e + 1, static_cast<size_t>(last - e));
    }
  } else {
    out += "0.";
    out.append(static_cast<size_t>(-e - 1), '0');
    out.append(d, static_cast<size_t>(last) + 1);
  }
  return true;
}

}  // namespace

namespace {

// The special values and the plain-notation range, shared by both paths; false for the values
// that need the general "%.7G" form.
bool AppendFloatCommon(std::string& out, float v) {
  if (std::isnan(v)) {
    out += "NaN";
    return true;
  }
  if (std::isinf(v)) {
    out += v < 0 ? "-Infinity" : "Infinity";
    return true;
  }
  if (v == 0) {  // also for -0, see the header
    out += '0';
    return true;
  }
  return AppendPlainFloat(out, v);
}

// Optional '-', then the decimal grammar of ScanDecimal: what std::from_chars reads as a number,
// without "inf", "nan" and hexadecimal forms.
bool IsSignedDecimal(std::string_view s) {
  if (!s.empty() && s.front() == '-') s.remove_prefix(1);
  int64_t exponent = 0;
  return ScanDecimal(s, &exponent);
}

// Whether a decimal text has a non-zero digit before its exponent.
bool HasNonZeroDigit(std::string_view s) {
  for (char c : s) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

// A NUL-terminated copy for the C library's conversions (short texts stay on the stack).
class CText {
 public:
  explicit CText(std::string_view s) : heap_(s.size() >= sizeof small_ ? s.size() + 1 : 0, '\0') {
    char* p = heap_.empty() ? small_ : heap_.data();
    std::memcpy(p, s.data(), s.size());
    p[s.size()] = '\0';
    text_ = p;
  }
  const char* get() const { return text_; }

 private:
  char small_[64];
  std::string heap_;
  const char* text_ = nullptr;
};

}  // namespace

namespace number_text_c {

void AppendFloat(std::string& out, float v) {
  if (AppendFloatCommon(out, v)) return;
  // In the C locale, which is the only one WebAssembly has, "%.7G" is exactly the format.
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v));
  if (n > 0) out.append(buf, static_cast<size_t>(n));
}

std::optional<float> ParseDecimal(std::string_view s, int64_t exponent) {
  const CText text(s);
  char* end = nullptr;
  const float value = std::strtof(text.get(), &end);
  if (end != text.get() + s.size()) return std::nullopt;
  // Too large has no float (the exponent is then positive); too small has read as zero, or as
  // the nearest float below the normal range.
  if (std::isinf(value) && exponent >= 0) return std::nullopt;
  return value;
}

std::optional<double> ParseDouble(std::string_view s) {
  if (!IsSignedDecimal(s)) return std::nullopt;
  const CText text(s);
  char* end = nullptr;
  const double value = std::strtod(text.get(), &end);
  if (end != text.get() + s.size() || std::isinf(value)) return std::nullopt;
  // As std::from_chars: a non-zero text whose value rounds to zero is out of range.
  if (value == 0 && HasNonZeroDigit(s)) return std::nullopt;
  return value;
}

std::optional<double> ShortestDouble(float f) {
  if (!std::isfinite(f)) return std::nullopt;
  if (f == 0) return static_cast<double>(f);
  // The fewest significant digits that read back as the same float, and with them the text
  // nearest to the float: the correctly rounded one (printf rounds the exact value, ties to
  // even). Near a power of two that one may miss while a neighbour in the last digit hits, so the
  // neighbours are tried after it. Nine digits always read back.
  for (int digits = 1; digits <= 9; ++digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(f));
    const char* e = std::strchr(buf, 'e');
    const int lead = std::atoi(e + 1);  // the decimal exponent of the first digit
    int64_t rounded = 0;                // the digits as an integer, with the sign
    for (const char* c = buf; c < e; ++c) {
      if (*c >= '0' && *c <= '9') rounded = rounded * 10 + (*c - '0');
    }
    if (f < 0) rounded = -rounded;
    std::optional<double> found;
    int exponent = lead;  // of the text found
    for (const int64_t m : {rounded, rounded + 1, rounded - 1}) {
      char text[40];
      std::snprintf(text, sizeof text, "%llde%d", static_cast<long long>(m), lead - digits + 1);
      if (std::strtof(text, nullptr) != f) continue;
      const double value = std::strtod(text, nullptr);
      if (m == rounded) {
        found = value;
        break;
      }
      if (!found || std::fabs(value - f) < std::fabs(*found - f)) {
        found = value;
        const int64_t magnitude = m < 0 ? -m : m;
        exponent = lead + static_cast<int>(std::to_string(magnitude).size()) - digits;
      }
    }
    if (!found) continue;
    // As std::to_chars: plain notation when it is no longer than scientific, and then the digits
    // left of the point beyond the shortest ones are the value's own (it is an integer there).
    const int scientific = digits + (digits > 1 ? 1 : 0) + (std::abs(exponent) >= 100 ? 5 : 4);
    const int plain = exponent >= digits - 1 ? exponent + 1
                      : exponent >= 0        ? digits + 1
                                             : digits + 1 - exponent;
    if (plain <= scientific && exponent >= digits) return static_cast<double>(f);
    return found;
  }
  return static_cast<double>(f);
}

}  // namespace number_text_c

#ifndef __EMSCRIPTEN__
namespace number_text_charconv {

void AppendFloat(std::string& out, float v) {
  if (AppendFloatCommon(out, v)) return;
  // "%.7g" semantics: 7 significant digits, trailing zeros removed, scientific notation when the
  // rounded exponent is below -4 or at least 7.
  char buf[32];
  const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
  const std::string_view text(buf, static_cast<size_t>(result.ptr - buf));
  const size_t e = text.find('e');
  if (e == std::string_view::npos) {
    out += text;
    return;
  }
  out += text.substr(0, e);
  std::string_view exp = text.substr(e + 1);
  char sign = '+';
  if (!exp.empty() && (exp.front() == '+' || exp.front() == '-')) {
    sign = exp.front();
    exp.remove_prefix(1);
  }
  out += 'E';
  out += sign;
  if (exp.size() < 2) out += '0';
  out += exp;
}

std::optional<float> ParseDecimal(std::string_view s, int64_t exponent) {
  float value = 0;
  const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large has no float; too small rounds to zero.
    if (exponent >= 0) return std::nullopt;
    return 0.0f;
  }
  if (result.ec != std::errc() || result.ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<double> ParseDouble(std::string_view s) {
  if (!IsSignedDecimal(s)) return std::nullopt;
  double d = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return d;
}

std::optional<double> ShortestDouble(float f) {
  if (!std::isfinite(f)) return std::nullopt;
  char buf[32];
  const auto printed = std::to_chars(buf, buf + sizeof buf, f);
  double d = 0;
  const auto parsed = std::from_chars(buf, printed.ptr, d);
  if (parsed.ec != std::errc()) return std::nullopt;
  return d;
}

}  // namespace number_text_charconv
#endif

// WebAssembly's C++ library has no floating-point std::to_chars or std::from_chars; the C
// library's conversions give the same text there.
#if defined(__EMSCRIPTEN__) || defined(BLOCKYARD_C_NUMBER_TEXT)
namespace number_text = number_text_c;
#else
namespace number_text = number_text_charconv;
#endif

void AppendFloat(std::string& out, float v) {
  number_text::AppendFloat(out, v);
}

std::string FormatFloat(float v) {
  std::string text;
  AppendFloat(text, v);
  return text;
}

std::optional<int32_t> ParseInt(std::string_view s) {
  s = Trim(s);
  const bool negative = TakeSign(s);
  if (s.empty()) return std::nullopt;
  for (char c : s) {
    if (!IsDigit(c)) return std::nullopt;
  }
  uint64_t magnitude = 0;
  const auto result = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  if (result.ec != std::errc() || result.ptr != s.data() + s.size()) return std::nullopt;
  if (negative) {
    if (magnitude > uint64_t{1} << 31) return std::nullopt;
    // -2147483648 itself: negate in 64 bits, where every step is in range.
    return static_cast<int32_t>(-static_cast<int64_t>(magnitude));
  }
  if (magnitude > uint64_t{INT32_MAX}) return std::nullopt;
  return static_cast<int32_t>(magnitude);
}

std::optional<float> ParseFloat(std::string_view s) {
  s = Trim(s);
  const bool negative = TakeSign(s);
  if (s.empty()) return std::nullopt;
  if (!IsDigit(s.front()) && s.front() != '.') {
    float value = 0;
    if (EqualsIgnoreCase(s, "nan")) {
      value = std::numeric_limits<float>::quiet_NaN();
    } else if (EqualsIgnoreCase(s, "inf") || EqualsIgnoreCase(s, "infinity")) {
      value = std::numeric_limits<float>::infinity();
    } else {
      return std::nullopt;
    }
    return negative ? -value : value;
  }
  int64_t exponent = 0;
  if (!ScanDecimal(s, &exponent)) return std::nullopt;
  const std::optional<float> magnitude = number_text::ParseDecimal(s, exponent);
  if (!magnitude) return std::nullopt;
  return negative ? -*magnitude : *magnitude;
}

std::optional<double> ParseDouble(std::string_view s) {
  return number_text::ParseDouble(s);
}

namespace {

template <typename T>
std::string ExactText(T v) {
#if defined(__EMSCRIPTEN__) || defined(BLOCKYARD_C_NUMBER_TEXT)
  constexpr int kMostDigits = std::is_same_v<T, float> ? 9 : 17;  // always enough to read back
  char buf[40];
  for (int digits = 1; digits <= kMostDigits; ++digits) {
    const int n = std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    const T back = std::is_same_v<T, float> ? static_cast<T>(std::strtof(buf, nullptr))
                                            : static_cast<T>(std::strtod(buf, nullptr));
    if (back == v || digits == kMostDigits || !std::isfinite(v))
      return std::string(buf, static_cast<size_t>(n));
  }
  return std::string(buf);
#else
  char buf[40];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
#endif
}

}  // namespace

std::string FormatExact(double v) {
  return ExactText(v);
}

std::string FormatExact(float v) {
  return ExactText(v);
}

double ShortestDouble(float f) {
  const std::optional<double> d = number_text::ShortestDouble(f);
  if (d && std::fabs(*d) <= std::numeric_limits<float>::max() && static_cast<float>(*d) == f &&
      std::signbit(static_cast<float>(*d)) == std::signbit(f)) {
    return *d;
  }
  return static_cast<double>(f);
}
