#pragma once

#include <string>
#include <string_view>

namespace measure {

// Numbers as the analyser's table shows and copies them. Both keep the significant digits they
// are given, trailing zeros too, so that a column's digits stay in place from buffer to buffer;
// both are empty for a value that is not a finite number.

// Plain decimals with an SI prefix from pico to mega, then the unit: "−62.4 µV", "1.000 kHz";
// withPrefix false for units that take none ("0.00124 %", "−98.1 dB"). The minus sign is
// U+2212, the typographic one; a value that rounds to zero has none.
std::string SiText(double value, int significant, std::string_view unit, char decimalSeparator,
                   bool withPrefix = true);

// The same number for a spreadsheet: plain decimals, no exponent, no prefix, no unit, an ASCII
// minus: "-0.0000624".
std::string PlainNumberText(double value, int significant, char decimalSeparator);

}  // namespace measure
