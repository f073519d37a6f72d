#pragma once
// The two implementations behind number_text.h's floating-point conversions, declared for the
// tests that hold them against each other. The program uses std::to_chars / std::from_chars
// natively and the C library's conversions in WebAssembly (whose C++ library has no
// floating-point ones; its C locale is fixed, so they give the same text there). Defining
// BLOCKYARD_C_NUMBER_TEXT makes a native build use the C path too.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace number_text_c {
// AppendFloat, exactly.
void AppendFloat(std::string& out, float v);
// A text of ScanDecimal's grammar without a sign, whose leading digit has the decimal exponent
// `exponent`: its float, zero when it is too small; none when it is too large.
std::optional<float> ParseDecimal(std::string_view s, int64_t exponent);
// ParseDouble, exactly.
std::optional<double> ParseDouble(std::string_view s);
// The double that the float's shortest round-trip text reads as; none for non-finite values.
std::optional<double> ShortestDouble(float f);
}  // namespace number_text_c

#ifndef __EMSCRIPTEN__
namespace number_text_charconv {
void AppendFloat(std::string& out, float v);
std::optional<float> ParseDecimal(std::string_view s, int64_t exponent);
std::optional<double> ParseDouble(std::string_view s);
std::optional<double> ShortestDouble(float f);
}  // namespace number_text_charconv
#endif
