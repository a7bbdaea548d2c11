// A calibration written into the settings file: the keys that changed, where they stand, and
// every other line as it was.
#include <gtest/gtest.h>

#include "settings/CalibrationFile.h"
#include "settings/Settings.h"
#include "tests/support/ScratchFolder.h"

namespace {

TEST(CalibrationFile, WritesOnlyTheKeysThatChangedAndKeepsEveryOtherLine) {
  const ScratchFolder folder;
  const std::string path = folder.File("Kalvinta.ini");
  // The file has CRLF line ends, a comment of the user's, a decimal comma and a section unrelated
  // to calibration, so that a careless rewrite of any of them shows.
  WriteWholeFile(path,
                 "; my notes\r\n[Calibration]\r\nZero left=3\r\nMaxLevel=16000\r\n"
                 "MaxVoltage=0,1 ; old\r\n[Range2]\r\nLabelL=3V\r\nCalFactorL=10\r\n"
                 "[Visible]\r\nCaption=Mine\r\n");
  const settings::Settings read = settings::ReadSettings(profile::ProfileFile::Load(path), ',');
  // Starts as a copy of what was read: SaveCalibration gets both and writes the differences, so a
  // field left alone here must leave its line alone.
  measure::Calibration after = read.Cal;
  after.ZeroRight = -12;
  after.MaxLevel = 12345;
  after.MaxVoltage = 0.3;
  after.RangeTable[2].Left = 9.75;
  after.RangeTable[3].Right = 101.5;
  std::string reason;
  ASSERT_TRUE(settings::SaveCalibration(path, read.Cal, after, ',', &reason)) << reason;
  // A changed key keeps its place, though the MaxVoltage line loses the remark behind its value.
  // Zero right, new to the file, goes to the end of its existing section, and Range3, which had no
  // section, gets one at the end of the file.
  EXPECT_EQ(ReadWholeFile(path),
            "; my notes\r\n[Calibration]\r\nZero left=3\r\nMaxLevel=12345\r\n"
            "MaxVoltage=0,3\r\nZero right=-12\r\n[Range2]\r\nLabelL=3V\r\nCalFactorL=9,75\r\n"
            "[Visible]\r\nCaption=Mine\r\n[Range3]\r\nCalFactorR=101,5\r\n");
  // Read back, it is the calibration written.
  const measure::Calibration back =
      settings::ReadSettings(profile::ProfileFile::Load(path), ',').Cal;
  EXPECT_EQ(back.MaxLevel, 12345);
  EXPECT_EQ(back.MaxVoltage, 0.3);
  EXPECT_EQ(back.ZeroRight, -12);
  EXPECT_EQ(back.RangeTable[2].Left, 9.75);
  EXPECT_EQ(back.RangeTable[3].Right, 101.5);
}

TEST(CalibrationFile, AFileThatCannotBeReadIsLeftAsItIs) {
  const ScratchFolder folder;
  std::string reason;
  // Both calibrations are equal, so there is nothing to change, yet the missing file must still be
  // reported as a failure with a reason.
  EXPECT_FALSE(settings::SaveCalibration(folder.File("missing.ini"), measure::Calibration(),
                                         measure::Calibration(), '.', &reason));
  EXPECT_FALSE(reason.empty());
}

}  // namespace
