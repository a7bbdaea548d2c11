#pragma once

#include <cstdint>
#include <string>

namespace measure {

// The number texts of the readouts.
//
// FormatFixed rounds the value to at most `precision` significant digits and at most `decimals`
// decimals and prints exactly `decimals` digits after the separator (none and no separator for
// 0 decimals), at least one digit before it and a "-" when negative:
//   (12.3456, 4, 3, '.') -> "12.350"     (-0.0123, 4, 3, ',') -> "-0,012"
//   (1234, 5, 0, '.')    -> "1234"
// Rounding goes half away from zero on the value's shortest decimal text (the digits that read
// back as the same double), so 1.0005 gives "1.001" although its binary value lies just below.
// A value that rounds to zero prints without a minus sign. A value with more integer digits
// than `precision` prints as a mantissa of `precision` digits and a two-digit exponent:
//   (12345.6, 4, 3, '.') -> "1.235E04"
// Infinities and NaN print as "INF", "-INF" and "NAN".
std::string FormatFixed(double value, int32_t precision, int32_t decimals, char separator);

// A frequency, already cut to whole hertz, in plain decimal digits: "50", "0".
std::string FormatHertz(double hertz);

}  // namespace measure
