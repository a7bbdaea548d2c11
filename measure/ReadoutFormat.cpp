#include "measure/ReadoutFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

// A decimal number d0.d1d2... x 10^exponent; digits past count are zeros.
struct Decimal {
  std::array<char, 32> digits{};
  int32_t count = 0;
  int32_t exponent = 0;
  bool negative = false;

  char Digit(int32_t k) const { return k >= 0 && k < count ? digits[k] : '0'; }
  bool IsZero() const { return count == 0 || digits[0] == '0'; }
};

// The shortest digits that read back as the same double, so that rounding sees 1.0005 and not
// the binary 1.000499999...
Decimal ShortestDecimal(double value) {
  std::array<char, 32> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value,
                                 std::chars_format::scientific).ptr;
  Decimal decimal;
  const char* at = text.data();
  decimal.negative = *at == '-';
  if (decimal.negative) ++at;
  for (; *at != 'e'; ++at) {
    if (*at != '.') decimal.digits[decimal.count++] = *at;
  }
  ++at;
  const bool negativeExponent = *at == '-';
  std::from_chars(at + 1, end, decimal.exponent);
  if (negativeExponent) decimal.exponent = -decimal.exponent;
  return decimal;
}

// Keeps the digits down to the power lowestPower, rounding half away from zero.
void RoundAt(Decimal& decimal, int32_t lowestPower) {
  const int32_t keep = decimal.exponent - lowestPower + 1;
  if (keep >= decimal.count) return;
  if (keep < 0) {
    decimal.count = 0;
    return;
  }
  const bool up = decimal.digits[keep] >= '5';
  decimal.count = keep;
  if (!up) return;
  int32_t k = keep - 1;
  for (; k >= 0 && decimal.digits[k] == '9'; --k) decimal.digits[k] = '0';
  if (k >= 0) {
    ++decimal.digits[k];
  } else {
    decimal.digits[0] = '1';
    decimal.count = 1;
    ++decimal.exponent;
  }
}

}  // namespace

std::string FormatFixed(double value, int32_t precision, int32_t decimals, char separator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  Decimal decimal = ShortestDecimal(value);
  RoundAt(decimal, std::max(decimal.exponent - precision + 1, -decimals));
  if (decimal.IsZero()) decimal = Decimal{};

  std::string text;
  if (decimal.negative) text += '-';
  if (decimal.exponent >= precision) {
    text += decimal.Digit(0);
    if (precision > 1) text += separator;
    for (int32_t k = 1; k < precision; ++k) text += decimal.Digit(k);
    text += 'E';
    if (decimal.exponent < 10) text += '0';
    text += std::to_string(decimal.exponent);
    return text;
  }
  if (decimal.exponent < 0) text += '0';
  for (int32_t k = 0; k <= decimal.exponent; ++k) text += decimal.Digit(k);
  if (decimals > 0) text += separator;
  for (int32_t place = 1; place <= decimals; ++place) {
    text += decimal.Digit(decimal.exponent + place);
  }
  return text;
}

std::string FormatHertz(double hertz) { return std::to_string(static_cast<int64_t>(hertz)); }
