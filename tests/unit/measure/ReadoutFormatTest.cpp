/*
 * Checks the text shown for a number, first on a table of chosen values, then on 20000 generated
 * ones. The table settles the exponent form, signs, infinities and the decimal separator. The
 * generated values test rounding alone, against a text built in integers so that no floating-point
 * error enters the expectation.
 */
#include "measure/ReadoutFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

TEST(ReadoutFormat, FixedRoundsToPrecisionAndDecimals) {
  struct Case {
    double value;
    int32_t precision, decimals;
    const char* point;
    const char* comma;
  };
  constexpr double Infinity = std::numeric_limits<double>::infinity();
  // Precision counts significant digits, while decimals fixes the places shown, filled up with
  // zeros: 12.3456 rounds to 12.35 and reads 12.350. Once the rounded integer part has more digits
  // than the precision, the exponent form takes over with precision digits in all, so 9999.5 gives
  // 1.000E04.
  const Case cases[] = {
      {0.12345, 4, 3, "0.123", "0,123"},
      {1.23456, 4, 3, "1.235", "1,235"},
      {12.3456, 4, 3, "12.350", "12,350"},
      {-0.0123, 4, 3, "-0.012", "-0,012"},
      {0.0, 4, 3, "0.000", "0,000"},
      {-0.0, 4, 3, "0.000", "0,000"},
      {-0.0004, 4, 3, "0.000", "0,000"},
      {0.0005, 4, 3, "0.001", "0,001"},
      {-0.0005, 4, 3, "-0.001", "-0,001"},
      {1.0005, 4, 3, "1.001", "1,001"},  // binary value just below the half
      {123.456, 4, 3, "123.500", "123,500"},
      {9.9996, 4, 3, "10.000", "10,000"},
      {999.95, 4, 3, "1000.000", "1000,000"},
      {1234.4, 4, 3, "1234.000", "1234,000"},
      {9999.5, 4, 3, "1.000E04", "1,000E04"},
      {12345.6, 4, 3, "1.235E04", "1,235E04"},
      {-12345.6, 4, 3, "-1.235E04", "-1,235E04"},
      {1e100, 4, 3, "1.000E100", "1,000E100"},
      {1234, 5, 0, "1234", "1234"},
      {-32768, 5, 0, "-32768", "-32768"},
      {0, 5, 0, "0", "0"},
      {2.5, 5, 0, "3", "3"},
      {-2.5, 5, 0, "-3", "-3"},
      {-0.4, 5, 0, "0", "0"},
      {123456, 5, 0, "1.2346E05", "1,2346E05"},
      {99999.6, 5, 0, "1.0000E05", "1,0000E05"},  // rounds up past the integer digits
      {-99999.4, 5, 0, "-99999", "-99999"},
      {Infinity, 4, 3, "INF", "INF"},
      {-Infinity, 4, 3, "-INF", "-INF"},
      {std::numeric_limits<double>::quiet_NaN(), 4, 3, "NAN", "NAN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " precision " << c.precision << " decimals "
                                    << c.decimals);
    EXPECT_EQ(measure::FormatFixed(c.value, c.precision, c.decimals, '.'), c.point);
    EXPECT_EQ(measure::FormatFixed(c.value, c.precision, c.decimals, ','), c.comma);
  }
}

// Values written with seven decimals, whose shortest digits are those written, against the
// rounding of the written digits worked out in integers: at 10^-3 below 10, 10^-2 below 100,
// 10^-1 below 1000 for four significant digits and three decimals. Half of them are ties,
// which the binary value alone would often round the other way.
TEST(ReadoutFormat, FixedRoundsTheWrittenDigitsHalfAwayFromZero) {
  constexpr int64_t Unit = 10'000'000;
  std::mt19937_64 random(11);
  std::uniform_int_distribution<int64_t> any(0, 1000 * Unit - 1);
  for (int32_t k = 0; k < 20000; ++k) {
    int64_t written = any(random);
    const int64_t integer = written / Unit;
    const int32_t integerDigits =
        integer == 0 ? 0 : static_cast<int32_t>(std::to_string(integer).size());
    int64_t step = 1;
    // For 12.3456, written is 123456000 with two integer digits, so step becomes 10^5, which
    // stands for 10^-2.
    for (int32_t power = 0; power < 7 + std::max(integerDigits - 4, -3); ++power) step *= 10;
    // Cuts to a multiple of step and adds half of one: 123456000 becomes 123450000, the tie
    // 12.345.
    if (k % 2 == 1) written = written / step * step + step / 2;
    // Pairs of k share a sign, so ties and other values both occur with either one.
    const bool negative = k % 4 >= 2;
    // The tie 123450000 goes up to 123500000, which is 12350 thousandths.
    const int64_t thousandths = (written + step / 2) / step * step / 10'000;
    // The added 1000 keeps leading zeros: 5 thousandths give 1005, of which 005 is used.
    const std::string digits = std::to_string(1000 + thousandths % 1000);
    const std::string expected = std::string(negative && thousandths != 0 ? "-" : "") +
                                 std::to_string(thousandths / 1000) + "." + digits.substr(1);
    // Both integers are exact in a double, so the division gives the double nearest to the written
    // decimal.
    const double value = (negative ? -1.0 : 1.0) * static_cast<double>(written) / Unit;
    ASSERT_EQ(measure::FormatFixed(value, 4, 3, '.'), expected) << written << " x 10^-7";
  }
}

TEST(ReadoutFormat, HertzInWholeDigits) {
  EXPECT_EQ(measure::FormatHertz(0), "0");
  EXPECT_EQ(measure::FormatHertz(50), "50");
  EXPECT_EQ(measure::FormatHertz(22050), "22050");
}

}  // namespace
