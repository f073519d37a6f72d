#pragma once

// Number text for saved records and displays. Always uses '.' as the decimal separator, whatever
// the C locale says: floats are written with {fmt} and read with fast_float, which know no locale.
// The browser build does the same (its C++ library has no floating-point std::to_chars), so both
// write and read the same texts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Decimal digits, with a leading '-' when negative.
std::string FormatInt(int32_t v);
// The same text, appended (no string of its own: a save appends tens of thousands).
void AppendInt(std::string& out, int32_t v);

// The value rounded to 7 significant digits, without trailing zeros or a trailing '.'. Plain
// decimal notation when the decimal exponent after rounding is in -4 .. 6, otherwise scientific
// with an upper-case "E", a sign and at least two exponent digits: 4.8 -> "4.8", 12345678 ->
// "1.234568E+07", 1.2e-6 -> "1.2E-06".
// Negative zero is written "0": the sign of a zero means nothing in a record and "-0" only
// confuses a reader. Non-finite values are written "NaN", "Infinity" and "-Infinity"; ParseFloat
// reads those back.
std::string FormatFloat(float v);
// The same text, appended.
void AppendFloat(std::string& out, float v);

// Optional surrounding white space (space, tab, CR, LF, FF, VT), an optional '+' or '-', then one
// or more decimal digits. Anything else, and any value outside the int32_t range, is rejected.
std::optional<int32_t> ParseInt(std::string_view s);

// Like ParseInt, plus an optional decimal part (".5", "5." and "5.25" are accepted) and an
// optional exponent (e or E, optionally signed, one or more digits). Also accepts "nan", "inf"
// and "infinity" in any letter case, optionally signed. Rejects empty text, trailing garbage, a
// comma as decimal separator, and values too large for a float; values too small for a float read
// as a zero of the same sign.
std::optional<float> ParseFloat(std::string_view s);

// Optional '-', then the decimal grammar of ParseFloat (no white space, no '+', no "nan" or "inf"):
// the nearest double. None for any other text, and for values out of the double range (too large,
// or a non-zero value that rounds to zero).
std::optional<double> ParseDouble(std::string_view s);

// A text that ParseDouble (ParseFloat) reads back to exactly the value: the shortest, as
// std::to_chars writes it ("0.1", "1e-05", "1e+20", "16777216").
// Non-finite values come out as "nan", "inf" and "-inf", which ParseDouble does not read.
std::string FormatExact(double v);
std::string FormatExact(float v);

// The double whose shortest text is the float's shortest text (4.8f -> 4.8, not
// 4.800000190734863), when that double converts back to the same float; otherwise, and for
// non-finite values, the exact widening. JSON writers then show the float's own short form.
double ShortestDouble(float f);
