#include "measure/ReadoutFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace measure {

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

// Rounds the readouts' usual values straight from their binary value, without the shortest
// digits, which take most of a readout's time to work out, where that is sure to give what
// rounding those digits gives. Below 10^(precision - decimals) a value and its shortest digits
// are both rounded at the last decimal; and where the value times 10^decimals lies clear of a
// half, the shortest digits, within a part in 10^15 of the value, round to the same side. Up
// to a million the product's own rounding error stays far inside that margin. Elsewhere false,
// and the decimal is left alone.
bool RoundDirectly(double value, int32_t precision, int32_t decimals, Decimal& decimal) {
  constexpr std::array<double, 7> PowersOfTen{1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  if (decimals < 0 || precision > 6 || decimals > precision) return false;
  const double magnitude = std::abs(value);
  if (!(magnitude < PowersOfTen[precision - decimals])) return false;
  const double scaled = magnitude * PowersOfTen[decimals];
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (std::abs(fraction - 0.5) < 1e-6) return false;
  decimal = Decimal{};
  const auto rounded = static_cast<int64_t>(whole) + (fraction > 0.5);
  if (rounded == 0) return true;
  const char* end =
      std::to_chars(decimal.digits.data(), decimal.digits.data() + decimal.digits.size(), rounded)
          .ptr;
  decimal.count = static_cast<int32_t>(end - decimal.digits.data());
  decimal.exponent = decimal.count - 1 - decimals;
  decimal.negative = value < 0;
  return true;
}

// A value with more integer digits than `precision`: a mantissa of `precision` digits and a
// two-digit exponent at least.
std::string Scientific(const Decimal& decimal, int32_t precision, char separator) {
  std::string text;
  if (decimal.negative) text += '-';
  text += decimal.Digit(0);
  if (precision > 1) text += separator;
  for (int32_t k = 1; k < precision; ++k) text += decimal.Digit(k);
  text += 'E';
  if (decimal.exponent < 10) text += '0';
  text += std::to_string(decimal.exponent);
  return text;
}

}  // namespace

std::string FormatFixed(double value, int32_t precision, int32_t decimals, char separator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  Decimal decimal;
  if (!RoundDirectly(value, precision, decimals, decimal)) {
    decimal = ShortestDecimal(value);
    RoundAt(decimal, std::max(decimal.exponent - precision + 1, -decimals));
    if (decimal.IsZero()) decimal = Decimal{};
  }
  if (decimal.exponent >= precision) return Scientific(decimal, precision, separator);

  // Made at its length and written in place, as every buffer's readouts are: a sign, the
  // integer digits (a 0 below 1), the separator and the decimals.
  const int32_t integers = std::max(decimal.exponent + 1, 1);
  const int32_t length = decimal.negative + integers + (decimals > 0 ? 1 + decimals : 0);
  std::string text(static_cast<size_t>(length), '0');
  char* at = text.data();
  if (decimal.negative) *at++ = '-';
  for (int32_t k = decimal.exponent + 1 - integers; k <= decimal.exponent; ++k) {
    *at++ = decimal.Digit(k);
  }
  if (decimals > 0) *at++ = separator;
  for (int32_t place = 1; place <= decimals; ++place) {
    *at++ = decimal.Digit(decimal.exponent + place);
  }
  return text;
}

std::string FormatHertz(double hertz) { return std::to_string(static_cast<int64_t>(hertz)); }

}  // namespace measure
