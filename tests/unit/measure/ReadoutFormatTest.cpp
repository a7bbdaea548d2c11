#include "measure/ReadoutFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ReadoutFormat, FixedRoundsToPrecisionAndDecimals) {
  struct Case {
    double value;
    int32_t precision, decimals;
    const char* point;
    const char* comma;
  };
  constexpr double Infinity = std::numeric_limits<double>::infinity();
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
      {Infinity, 4, 3, "INF", "INF"},
      {-Infinity, 4, 3, "-INF", "-INF"},
      {std::numeric_limits<double>::quiet_NaN(), 4, 3, "NAN", "NAN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " precision " << c.precision << " decimals "
                                    << c.decimals);
    EXPECT_EQ(FormatFixed(c.value, c.precision, c.decimals, '.'), c.point);
    EXPECT_EQ(FormatFixed(c.value, c.precision, c.decimals, ','), c.comma);
  }
}

TEST(ReadoutFormat, HertzInWholeDigits) {
  EXPECT_EQ(FormatHertz(0), "0");
  EXPECT_EQ(FormatHertz(50), "50");
  EXPECT_EQ(FormatHertz(22050), "22050");
}

}  // namespace
