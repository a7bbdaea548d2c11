#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace profile {

// The text without its leading and trailing blanks (spaces and tabs), as the profile rules trim
// names, values and numbers.
std::string_view TrimBlanks(std::string_view text);

// Number parsing and formatting of the profile rules, shared with every other reader of
// user-written numbers. Blanks (spaces and tabs) around the number are allowed; each parser
// returns nothing when the rest of the text is not one number. Neither depends on the process's
// C locale: the decimal separator is always the one passed in.

// Decimal with an optional sign, or hexadecimal after "0x", "0X" or "$" (without a sign); a
// number outside 32 bits gives nothing.
std::optional<int32_t> ParseInteger(std::string_view text);
// Optional sign, digits with at most one decimal mark, optional exponent after E or e. The mark
// is the locale's decimalSeparator, a point or a comma, so that a file reads the same in every
// locale. A second mark (thousands marks), "inf", "nan" and numbers beyond double give nothing.
std::optional<double> ParseFloat(std::string_view text, char decimalSeparator);
// Shortest text that reads back as the same double, with decimalSeparator.
std::string FormatFloat(double value, char decimalSeparator);

}  // namespace profile
