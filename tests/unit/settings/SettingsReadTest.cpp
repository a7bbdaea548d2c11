/*
 * Checks how settings text becomes calibration values, and what happens to a value that can't be
 * used. ReadSettings puts the default in place of such a value and adds an entry to Unused with
 * its key and the reason. UnusedValueLine and UnusedValuesSummary then turn those entries into
 * messages. The separator passed in affects how numbers are printed in a message, while reading
 * takes a point or a comma under either one.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "settings/DefaultSettings.h"
#include "settings/Settings.h"

namespace {

// Reads from memory, so the tests need no file on disk.
settings::Settings Read(std::string_view text, char separator) {
  return settings::ReadSettings(profile::ProfileFile::FromText(text), separator);
}

// The built-in default file uses every value it sets, in either kind of locale.
TEST(SettingsRead, TheDefaultFileUsesEveryValue) {
  // A number that failed to parse under one of the separators would turn up in Unused.
  for (const char separator : {'.', ','}) {
    EXPECT_TRUE(Read(settings::DefaultSettingsText(), separator).Unused.empty()) << separator;
  }
}

// A calibration that makes no sense is not measured with: its default takes its place, and the
// value is named with what it must be.
TEST(SettingsRead, CalibrationThatMakesNoSenseIsNamedAndNotUsed) {
  // Each case sets one key. The limits are tried from both sides: a MaxVoltage of 1000 is used and
  // 1e4 is not. A factor is judged by its size, so -10 passes, and 0 passes as "not calibrated",
  // while 1e-7 is too small. "-0,5" is refused for its range, not its comma.
  const struct Case {
    const char* lines;
    const char* key;
    const char* why;  // empty: the value is used
  } cases[] = {
      {"[Calibration]\nMaxVoltage=0", "MaxVoltage", "must lie above 0 and at most 1000"},
      {"[Calibration]\nMaxVoltage=-0,5", "MaxVoltage", "must lie above 0 and at most 1000"},
      {"[Calibration]\nMaxVoltage=1e4", "MaxVoltage", "must lie above 0 and at most 1000"},
      {"[Calibration]\nMaxVoltage=1000", "MaxVoltage", ""},
      {"[Calibration]\nMaxLevel=0", "MaxLevel", "must lie between 1 and 65535"},
      {"[Calibration]\nMaxLevel=-16000", "MaxLevel", "must lie between 1 and 65535"},
      {"[Range1]\nCalFactorL=1e23", "CalFactorL", "must be 0 (not calibrated) or between 1e-06 "
                                                  "and 1e+06 in size"},
      {"[Range1]\nCalFactorL=1e-7", "CalFactorL", "must be 0 (not calibrated) or between 1e-06 "
                                                  "and 1e+06 in size"},
      {"[Range1]\nCalFactorL=-10", "CalFactorL", ""},
      {"[Range1]\nCalFactorL=0", "CalFactorL", ""},
      {"[Range1]\nCalFactorL=", "CalFactorL", "not a number"},
      {"[Calibration]\nZero left=12.5", "Zero left", "not a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const settings::Settings s = Read(std::string(c.lines) + "\n", '.');
    // For a value that is used, the check is that nothing was reported; the value itself is not
    // compared.
    if (*c.why == '\0') {
      EXPECT_TRUE(s.Unused.empty());
      continue;
    }
    ASSERT_EQ(s.Unused.size(), 1u);
    EXPECT_EQ(s.Unused[0].Key, c.key);
    EXPECT_EQ(s.Unused[0].Why, c.why);
    // Since one key is set per case, all four fields must hold their defaults, whichever of them
    // the case tried to change.
    EXPECT_EQ(s.Cal.MaxVoltage, 0.1);
    EXPECT_EQ(s.Cal.MaxLevel, 16000);
    EXPECT_EQ(s.Cal.RangeTable[1].Left, 1.0);
    EXPECT_EQ(s.Cal.ZeroLeft, 0);
  }
}

// The file's MaxVoltage=0.25 once gave 0.1 in a German locale, without a word.
TEST(SettingsRead, ANumberReadsTheSameInEveryLocale) {
  // The last text has blanks around it and an exponent. All three mean 0.25, which is exact in
  // binary, so equality is a fair test.
  for (const char* text : {"0.25", "0,25", " 2.5e-1 "}) {
    for (const char separator : {'.', ','}) {
      const settings::Settings s =
          Read(std::string("[Calibration]\nMaxVoltage=") + text + "\n", separator);
      EXPECT_EQ(s.Cal.MaxVoltage, 0.25) << text << " with " << separator;
      EXPECT_TRUE(s.Unused.empty());
    }
  }
}

TEST(SettingsRead, TheSummaryIsOneLine) {
  // With a comma as separator the default is printed as 0,1, while the refused value is quoted as
  // the file has it.
  const settings::Settings one = Read("[Calibration]\nMaxVoltage=0\n", ',');
  EXPECT_EQ(settings::UnusedValuesSummary(one.Unused),
            "Kalvinta.ini: [Calibration] MaxVoltage=0 is not used (must lie above 0 and at most "
            "1000); the default 0,1 is used");
  EXPECT_EQ(settings::UnusedValueLine(one.Unused[0]),
            "[Calibration] MaxVoltage=0 is not used: must lie above 0 and at most 1000; the "
            "default 0,1 is used.");
  // With nothing unused the summary is empty, so a caller can test for that.
  EXPECT_EQ(settings::UnusedValuesSummary({}), "");
}

}  // namespace
