/*
 * Checks how a typed capture time becomes seconds: the text is cleaned, read as a number, then
 * rounded, limited and converted from its unit.
 */
#include "record/CaptureSeconds.h"

#include <gtest/gtest.h>

#include <string>

using namespace record;
namespace {

// A comma becomes a point, a leading point gets a 0 before it, and a text with nothing left
// becomes a single space, not an empty string.
TEST(CleanNumberText, KeepsDigitsAndPointsOnly) {
  struct Case {
    std::string typed, cleaned;
  } cases[] = {
      {"1,5", "1.5"},  {"", " "},         {"abc", " "},       {".5", "0.5"},
      {",25", "0.25"}, {" -1e3 s", "13"}, {"1.2.3", "1.2.3"}, {"12 000", "12000"},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanNumberText(c.typed), c.cleaned) << c.typed;
}

TEST(NumberTextToFloat, ReadsUpToTheSecondPoint) {
  struct Case {
    std::string cleaned;
    double value;
  } cases[] = {
      {" ", 0}, {"0.5", 0.5}, {"7", 7}, {"5.", 5}, {"1.2.3", 1.2}, {"0.25.9", 0.25},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NumberTextToFloat(c.cleaned), c.value) << c.cleaned;
}

TEST(CaptureSeconds, RoundsHalfToEvenAndLimits) {
  struct Case {
    std::string typed;
    int timeMeasure;
    uint32_t seconds;
  } cases[] = {
      {"1,5", 0, 2},  {"2.5", 0, 2},       {"3.5", 0, 4},        {"0.4", 0, 1},
      {".5", 0, 1},   {"", 0, 1},          {"12000", 0, 9999},   {"letters", 0, 1},
      {"-5", 0, 5},   {"1e3", 0, 13},      {"1.2.3", 0, 1},      {"2.6.1", 0, 3},
      {"10", 1, 600}, {"9999", 1, 599940}, {"12000", 1, 599940}, {"", 1, 60},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaptureSeconds(c.typed, c.timeMeasure), c.seconds)
        << '"' << c.typed << "\" unit " << c.timeMeasure;
  }
}

// A text of any length is read: one far beyond a double's range, one far below it, and long
// leading zeros.
TEST(CaptureSeconds, AcceptsTextsOfAnyLength) {
  EXPECT_EQ(CaptureSeconds(std::string(400, '9'), 0), 9999u);
  EXPECT_EQ(CaptureSeconds("0." + std::string(400, '0') + "1", 0), 1u);
  EXPECT_EQ(CaptureSeconds(std::string(300, '0') + "42", 0), 42u);
  // The letters are dropped, leaving 7 minutes, or 420 seconds.
  EXPECT_EQ(CaptureSeconds(std::string(300, 'x') + "7", 1), 420u);
}

}  // namespace
