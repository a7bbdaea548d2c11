/*
 * Checks the conversions between text and numbers with tables of accepted and refused spellings,
 * then checks that formatted floats parse back to the identical double. A refusal is std::nullopt,
 * never a partial or clamped number, which lets a caller tell bad text from a real 0.
 */
#include "platform/profile/ProfileNumbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

using namespace profile;
namespace {

TEST(ProfileNumbers, ParseIntegerTakesDecimalAndTheThreeHexForms) {
  struct Case {
    const char* text;
    std::optional<int32_t> expected;
  };
  // A leading zero does not mean octal: "007" is 7. Hexadecimal takes no sign and ends at
  // 0x7FFFFFFF; 0x80000000 is refused instead of wrapping round to INT32_MIN. Blanks may surround
  // the number but not split it.
  const Case cases[] = {
      {"16000", 16000},
      {"0x3E80", 16000},
      {"0X3e80", 16000},
      {"$3E80", 16000},
      {"-5", -5},
      {"+5", 5},
      {"007", 7},
      {" \t42 ", 42},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"0x7FFFFFFF", INT32_MAX},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"0x80000000", std::nullopt},
      {"$FFFFFFFF", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"12a", std::nullopt},
      {"1 2", std::nullopt},
      {"yes", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"0x", std::nullopt},
      {"$", std::nullopt},
      {"0x-5", std::nullopt},
      {"-0x10", std::nullopt},
      {"x10", std::nullopt},
      {"1.0", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseInteger(c.text), c.expected) << '"' << c.text << '"';
  }
}

// A file written in one locale reads the same in every other.
TEST(ProfileNumbers, ParseFloatTakesThePointTheCommaAndTheLocalesSeparator) {
  struct Case {
    const char* text;
    char separator;
    std::optional<double> expected;
  };
  // At most one separator may occur, so grouped digits such as "1,000.5" are refused rather than
  // read as 1. The apostrophe counts just when it is the separator passed in. "1e999" exceeds the
  // range of double and is refused, not turned into infinity.
  const Case cases[] = {
      {"0.2", '.', 0.2},
      {"0,2", '.', 0.2},
      {"0,2", ',', 0.2},
      {"0.2", ',', 0.2},
      {"0'25", '\'', 0.25},
      {"0'25", '.', std::nullopt},
      {"-1.5e3", '.', -1500.0},
      {"+2E-2", ',', 0.02},
      {"1,5E+1", ',', 15.0},
      {" \t1.25 ", '.', 1.25},
      {".5", '.', 0.5},
      {"5.", '.', 5.0},
      {"7", ',', 7.0},
      {"-0", '.', 0.0},
      {"", '.', std::nullopt},
      {".", '.', std::nullopt},
      {"-", '.', std::nullopt},
      {"1e", '.', std::nullopt},
      {"e5", '.', std::nullopt},
      {"1.2.3", '.', std::nullopt},
      {"1,000.5", '.', std::nullopt},
      {"1.000,5", ',', std::nullopt},
      {"1,2,3", ',', std::nullopt},
      {"1 000", '.', std::nullopt},
      {"2V", '.', std::nullopt},
      {"inf", '.', std::nullopt},
      {"nan", '.', std::nullopt},
      {"0x1p3", '.', std::nullopt},
      {"1e999", '.', std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseFloat(c.text, c.separator), c.expected)
        << '"' << c.text << "\" with '" << c.separator << "'";
  }
}

TEST(ProfileNumbers, FormatFloatWritesTheShortestTextWithTheSeparator) {
  EXPECT_EQ(FormatFloat(0.1, '.'), "0.1");
  EXPECT_EQ(FormatFloat(0.1, ','), "0,1");
  EXPECT_EQ(FormatFloat(-2.5, ','), "-2,5");
  EXPECT_EQ(FormatFloat(1.0, ','), "1");
  // A small value switches to an exponent, which is written with at least two digits.
  EXPECT_EQ(FormatFloat(6.25e-6, '.'), "6.25e-06");
}

TEST(ProfileNumbers, FormattedFloatsReadBackUnchanged) {
  // These are the awkward values: sums and thirds that need many digits, and both ends of the
  // range. The smallest denormal must not be refused as too small.
  const double values[] = {0.1 + 0.2, -1.0 / 3.0, 1e300, DBL_MIN, DBL_MAX, 123456789.125,
                           std::numeric_limits<double>::denorm_min()};
  for (char separator : {'.', ','}) {
    for (double value : values) {
      const std::string text = FormatFloat(value, separator);
      // The comparison is exact on purpose. Text and parse have to use the same separator here, as
      // a settings file does within one locale.
      EXPECT_EQ(ParseFloat(text, separator), value) << text;
    }
  }
}

}  // namespace
