#include "platform/store/number_text.h"

#include <fast_float/fast_float.h>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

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

// The decimal grammar digits [. digits] [e [sign] digits], with at least one mantissa digit: what
// fast_float reads as a number, without its "inf", "nan" and sign.
bool IsDecimal(std::string_view s) {
  size_t i = 0;
  bool any_digit = false;
  while (i < s.size() && IsDigit(s[i])) {
    any_digit = true;
    ++i;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) {
      any_digit = true;
      ++i;
    }
  }
  if (!any_digit) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i >= s.size() || !IsDigit(s[i])) return false;
    while (i < s.size() && IsDigit(s[i])) ++i;
  }
  return i == s.size();
}

// Whether a decimal text has a non-zero digit before its exponent.
bool HasNonZeroDigit(std::string_view s) {
  for (char c : s) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

// The nearest T to a text of IsDecimal's grammar (for a double also with a leading '-'). None
// when it is too large for a T; zero when it is too small (fast_float gives infinity and zero
// there; newer versions also say out of range).
template <typename T>
std::optional<T> NearestOf(std::string_view s, bool* underflow) {
  T value = 0;
  const auto [end, ec] = fast_float::from_chars(s.data(), s.data() + s.size(), value);
  if ((ec != std::errc() && ec != std::errc::result_out_of_range) || end != s.data() + s.size())
    return std::nullopt;
  if (std::isinf(value)) return std::nullopt;
  *underflow = value == 0 && HasNonZeroDigit(s);
  return value;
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

void AppendFloat(std::string& out, float v) {
  if (std::isnan(v)) {
    out += "NaN";
    return;
  }
  if (std::isinf(v)) {
    out += v < 0 ? "-Infinity" : "Infinity";
    return;
  }
  if (v == 0) {  // also for -0, see the header
    out += '0';
    return;
  }
  // Printf's "%.7G" (the exact value rounded to 7 digits, half to even), in any locale.
  char buf[32];
  const auto written = fmt::format_to_n(buf, sizeof buf, "{:.7G}", v);
  out.append(buf, written.size);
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
  if (!IsDecimal(s)) return std::nullopt;
  bool underflow = false;
  const std::optional<float> magnitude = NearestOf<float>(s, &underflow);
  if (!magnitude) return std::nullopt;
  return negative ? -*magnitude : *magnitude;
}

std::optional<double> ParseDouble(std::string_view s) {
  std::string_view unsigned_part = s;
  if (!unsigned_part.empty() && unsigned_part.front() == '-') unsigned_part.remove_prefix(1);
  if (!IsDecimal(unsigned_part)) return std::nullopt;
  bool underflow = false;
  const std::optional<double> d = NearestOf<double>(s, &underflow);
  // A non-zero text whose value rounds to zero is out of range, as one too large is.
  if (underflow) return std::nullopt;
  return d;
}

namespace {

// The shortest text that reads back to v, in std::to_chars's form: the fewest significant digits
// (of those, the nearest to v), in plain notation when that is no longer than scientific ("1e+20",
// "1.5e-05", at least two exponent digits), with the value's own digits left of the point.
template <typename T>
std::string ShortestText(T v) {
  if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  // {fmt}'s "{}" has the shortest digits, in a notation of its own: they are taken out of it.
  char buf[48];
  const auto written = fmt::format_to_n(buf, sizeof buf, "{}", std::fabs(v));
  const std::string_view text(buf, written.size);
  const size_t e = text.find('e');
  const std::string_view mantissa = text.substr(0, e);
  int exp = 0;
  if (e != std::string_view::npos) {
    std::string_view x = text.substr(e + 1);
    const bool below = TakeSign(x);
    std::from_chars(x.data(), x.data() + x.size(), exp);
    if (below) exp = -exp;
  }
  const size_t point = mantissa.find('.');
  const int whole = static_cast<int>(point == std::string_view::npos ? mantissa.size() : point);
  std::string digits(mantissa.substr(0, point));
  if (point != std::string_view::npos) digits += mantissa.substr(point + 1);
  const size_t lead = digits.find_first_not_of('0');  // v is not zero: there is one
  digits.erase(0, lead);
  while (digits.back() == '0') digits.pop_back();
  // The decimal exponent of the first significant digit.
  const int first = whole - 1 - static_cast<int>(lead) + exp;
  const int n = static_cast<int>(digits.size());

  std::string out = v < 0 ? "-" : "";
  const int scientific = n + (n > 1 ? 1 : 0) + (std::abs(first) >= 100 ? 5 : 4);
  const int plain = first >= n - 1 ? first + 1 : first >= 0 ? n + 1 : n + 1 - first;
  if (plain <= scientific) {
    if (first >= n) {  // an integer longer than its shortest digits: all of them
      const auto exact = fmt::format_to_n(buf, sizeof buf, "{:.0f}", std::fabs(v));
      out.append(buf, exact.size);
    } else if (first >= 0) {
      out.append(digits, 0, static_cast<size_t>(first) + 1);
      if (first + 1 < n) {
        out += '.';
        out.append(digits, static_cast<size_t>(first) + 1);
      }
    } else {
      out += "0.";
      out.append(static_cast<size_t>(-first - 1), '0');
      out += digits;
    }
    return out;
  }
  out += digits[0];
  if (n > 1) {
    out += '.';
    out.append(digits, 1);
  }
  out += first < 0 ? "e-" : "e+";
  if (std::abs(first) < 10) out += '0';
  out += std::to_string(std::abs(first));
  return out;
}

}  // namespace

std::string FormatExact(double v) {
  return ShortestText(v);
}

std::string FormatExact(float v) {
  return ShortestText(v);
}

double ShortestDouble(float f) {
  if (std::isfinite(f)) {
    const std::optional<double> d = ParseDouble(ShortestText(f));
    if (d && std::fabs(*d) <= std::numeric_limits<float>::max() && static_cast<float>(*d) == f &&
        std::signbit(static_cast<float>(*d)) == std::signbit(f)) {
      return *d;
    }
  }
  return static_cast<double>(f);
}
