#include "tools/SevenDigits.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

std::string ToChars(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 7);
  return {text, result.ptr};
}

std::string Seven(double value) {
  char text[32];
  return {text, tools::SevenDigits(text, value)};
}

TEST(SevenDigits, WritesWhatToCharsWritesAtTheEdges) {
  constexpr double tiny = std::numeric_limits<double>::denorm_min();
  constexpr double largest = std::numeric_limits<double>::max();
  // Halfway cases exact and nearly so, roundings up to the next power of ten, the changes
  // from fixed to exponent notation, trailing zeros, the limits of the fast path and beyond.
  const double cases[] = {0.0, -0.0, 1.0, -1.0, 0.5, 1234567.5, 1234568.5, 9999999.5, 9999999.4,
                          9999999.6, 99999995.0, 99999985.0, 0.12345675, 1.0000005, 1.0000015,
                          2.5e-7, 0.0001, 0.00009999999, 0.000099999995, 1e-5, 9999999.0,
                          10000000.0, 1e7 - 0.5, 123456.7, 1000, 100, 1.5e-15, 1e-15, 9.9e-16,
                          1e22, 9.999999e21, 1.2345675e21, 5e-324, tiny, largest, -largest,
                          3.14159265358979, -2.718281828, 50.0, 1000.0, 87.78319, 1e300,
                          -1e-300, 0.000123456789, 12345678901.0};
  for (double value : cases) EXPECT_EQ(Seven(value), ToChars(value)) << ToChars(value);
}

TEST(SevenDigits, WritesWhatToCharsWritesOverEveryMagnitude) {
  std::mt19937_64 random(23);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-20, 25);
  std::uniform_int_distribution<int> grid(1000000, 9999999);
  for (int i = 0; i < 300000; ++i) {
    const double scale = std::pow(10.0, exponent(random));
    // Any number, and one on or next to the middle between two seven-digit numbers.
    const double any = mantissa(random) * scale * (i % 2 == 0 ? 1 : -1);
    const double halfway = (grid(random) + 0.5) * 1e-6 * scale;
    for (double value : {any, halfway, std::nextafter(halfway, 0.0), std::nextafter(halfway, 1e300)}) {
      ASSERT_EQ(Seven(value), ToChars(value)) << ToChars(value);
    }
  }
}

}  // namespace
