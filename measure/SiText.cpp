#include "measure/SiText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace measure {

namespace {

constexpr const char* Prefixes[] = {"p", "n", "\u00B5", "m", "", "k", "M"};
constexpr int UnitPrefix = 4;  // Prefixes[UnitPrefix] is none
// More decimals than a double holds would only print noise.
constexpr int MostDecimals = 17;

std::string Fixed(double value, int decimals, char decimalSeparator) {
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value,
                                          std::chars_format::fixed, std::clamp(decimals, 0, MostDecimals));
  if (error != std::errc()) return {};
  std::string out(text, end);
  std::replace(out.begin(), out.end(), '.', decimalSeparator);
  return out;
}

int DecadeOf(double value) { return static_cast<int>(std::floor(std::log10(std::abs(value)))); }

// The value rounded to its significant digits, so that a carry (999.96 to 1000) shows in its
// decade.
double Rounded(double value, int significant) {
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value,
                                          std::chars_format::scientific, significant - 1);
  if (error != std::errc()) return value;
  double rounded = value;
  std::from_chars(text, end, rounded);
  return rounded == 0.0 ? 0.0 : rounded;  // no "-0"
}

}  // namespace

std::string SiText(double value, int significant, std::string_view unit, char decimalSeparator,
                   bool withPrefix) {
  if (!std::isfinite(value)) return {};
  significant = std::max(1, significant);
  value = Rounded(value, significant);
  int prefix = UnitPrefix;
  int decimals = significant - 1;
  if (value != 0.0) {
    const int decade = DecadeOf(value);
    if (withPrefix) {
      prefix = std::clamp(UnitPrefix + static_cast<int>(std::floor(decade / 3.0)), 0,
                          static_cast<int>(std::size(Prefixes)) - 1);
    }
    decimals = significant - 1 - (decade - 3 * (prefix - UnitPrefix));
  }
  std::string digits =
      Fixed(value / std::pow(10.0, 3 * (prefix - UnitPrefix)), decimals, decimalSeparator);
  std::string text;
  if (!digits.empty() && digits[0] == '-') {
    text = "\u2212";
    digits.erase(0, 1);
  }
  text += digits;
  const std::string suffix = std::string(Prefixes[prefix]) + std::string(unit);
  if (!suffix.empty()) text += " " + suffix;
  return text;
}

std::string PlainNumberText(double value, int significant, char decimalSeparator) {
  if (!std::isfinite(value)) return {};
  significant = std::max(1, significant);
  value = Rounded(value, significant);
  const int decimals = value == 0.0 ? significant - 1 : significant - 1 - DecadeOf(value);
  return Fixed(value, decimals, decimalSeparator);
}

}  // namespace measure
