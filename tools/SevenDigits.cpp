#include "tools/SevenDigits.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace tools {

namespace {

// The powers of ten that a double holds exactly, 1e0 .. 1e22.
constexpr std::array<double, 23> ExactPowers = [] {
  std::array<double, 23> powers{};
  double power = 1.0;
  for (double& each : powers) {
    each = power;
    power *= 10.0;
  }
  return powers;
}();

std::size_t ByToChars(char* out, double value) {
  const auto [end, error] = std::to_chars(out, out + 32, value, std::chars_format::general, 7);
  return error == std::errc() ? static_cast<std::size_t>(end - out) : 0;
}

}  // namespace

std::size_t SevenDigits(char* out, double value) {
  const double magnitude = std::abs(value);
  if (!(magnitude >= 1e-15 && magnitude < 1e22)) return ByToChars(out, value);
  // The decimal exponent: floor(log2 x * log10 2), which is the exponent or one less (or, at
  // worst, where the product's rounding errs, one more, which leaves it to to_chars).
  const auto binary = static_cast<int>(std::bit_cast<uint64_t>(magnitude) >> 52) - 1023;
  int exponent = (binary * 78913) >> 18;
  const auto scaledBy = [&](int e) {
    // Seven digits before the point: one correctly rounded operation with an exact power, so
    // the result lies within half its unit (below 1e-9) of the exact one.
    return 6 - e >= 0 ? magnitude * ExactPowers[static_cast<std::size_t>(6 - e)]
                      : magnitude / ExactPowers[static_cast<std::size_t>(e - 6)];
  };
  double scaled = scaledBy(exponent);
  if (scaled >= 1e7) scaled = scaledBy(++exponent);
  if (!(scaled >= 1e6 && scaled < 1e7)) return ByToChars(out, value);
  auto digits = static_cast<uint32_t>(scaled);  // its whole part
  const double fraction = scaled - digits;      // exact
  // Near a half the exact value could lie on the other side: to_chars decides.
  if (std::abs(fraction - 0.5) < 1e-6) return ByToChars(out, value);
  if (fraction > 0.5) ++digits;
  if (digits == 10000000) {  // rounded up to the next power of ten
    digits = 1000000;
    ++exponent;
  }
  char text[7];
  for (int i = 6; i >= 0; --i) {
    text[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  int significant = 7;
  while (significant > 1 && text[significant - 1] == '0') --significant;

  char* p = out;
  if (value < 0) *p++ = '-';
  if (exponent < -4 || exponent >= 7) {
    *p++ = text[0];
    if (significant > 1) {
      *p++ = '.';
      for (int i = 1; i < significant; ++i) *p++ = text[i];
    }
    *p++ = 'e';
    *p++ = exponent < 0 ? '-' : '+';
    const int e = std::abs(exponent);
    *p++ = static_cast<char>('0' + e / 10);
    *p++ = static_cast<char>('0' + e % 10);
  } else if (exponent >= 0) {
    const int before = exponent + 1;
    for (int i = 0; i < before; ++i) *p++ = text[i];
    if (significant > before) {
      *p++ = '.';
      for (int i = before; i < significant; ++i) *p++ = text[i];
    }
  } else {
    *p++ = '0';
    *p++ = '.';
    for (int i = 0; i < -exponent - 1; ++i) *p++ = '0';
    for (int i = 0; i < significant; ++i) *p++ = text[i];
  }
  return static_cast<std::size_t>(p - out);
}

}  // namespace tools
