// The response window's section: what it writes reads back the same, and a value out of range
// or unreadable gives the default rather than a sweep nobody chose.
#include <gtest/gtest.h>

#include "settings/ResponseSettings.h"

namespace {

TEST(ResponseSettings, WrittenInTheUsersDecimalsReadsBackTheSame) {
  settings::ResponseSettings chosen;
  chosen.LevelSweep = true;
  // The fractions used here, such as 10.5, 1.25 and -50.5, are exact in binary, so the comparisons
  // below can ask for equality.
  chosen.F1 = 10.5;
  chosen.PointsPerDecade = 20;
  chosen.AutoStep = false;
  chosen.StepSeconds = 1.25;
  chosen.L1Dbfs = -50.5;
  chosen.L2Dbfs = -3;
  chosen.StepDb = 0.5;
  chosen.Output = "Kalvinta Output";
  profile::ProfileFile file;
  settings::WriteResponseSettings(file, chosen, ',');
  // Looks at the text itself, because a writer and a reader that both ignored the separator would
  // still agree with each other.
  EXPECT_NE(file.Text().find("StepSeconds=1,25"), std::string::npos) << file.Text();
  const settings::ResponseSettings read = settings::ReadResponseSettings(file, ',');
  EXPECT_TRUE(read.LevelSweep);
  EXPECT_EQ(read.F1, 10.5);
  EXPECT_EQ(read.PointsPerDecade, 20);
  EXPECT_FALSE(read.AutoStep);
  EXPECT_EQ(read.StepSeconds, 1.25);
  EXPECT_EQ(read.L1Dbfs, -50.5);
  EXPECT_EQ(read.L2Dbfs, -3);
  EXPECT_EQ(read.StepDb, 0.5);
  EXPECT_EQ(read.Output, "Kalvinta Output");
}

TEST(ResponseSettings, AValueOutOfRangeGivesTheDefault) {
  // All the bad values stand in one file, so each key must fall back by itself. They fail for
  // different reasons: Sideways is no known mode, 1e9 is a proper number but too high, and nan
  // compares false with every limit, so a plain "below or above" test would let it through.
  const profile::ProfileFile file = profile::ProfileFile::FromText(
      "[Response]\nMode=Sideways\nF1=0\nF2=1e9\nPointsPerDecade=0\nLevelDbfs=6\nStepSeconds=nan\n"
      "L2Dbfs=3\nStepDb=-1\n");
  const settings::ResponseSettings read = settings::ReadResponseSettings(file, '.');
  const settings::ResponseSettings defaults;
  // An unknown mode falls back to the frequency sweep, as LevelSweep is false.
  EXPECT_FALSE(read.LevelSweep);
  EXPECT_EQ(read.F1, defaults.F1);
  EXPECT_EQ(read.F2, defaults.F2);
  EXPECT_EQ(read.PointsPerDecade, defaults.PointsPerDecade);
  EXPECT_EQ(read.LevelDbfs, defaults.LevelDbfs);  // never above full scale
  EXPECT_EQ(read.StepSeconds, defaults.StepSeconds);
  EXPECT_EQ(read.L2Dbfs, defaults.L2Dbfs);
  EXPECT_EQ(read.StepDb, defaults.StepDb);
}

}  // namespace
