/*
 * Fills a Calibration and a PanelSnapshot by hand, passes them to SetUpMode and checks the
 * ChannelMode it gives for A and B, once with the calibration in force and once in raw counts.
 */
#include "measure/PassMode.h"

#include <gtest/gtest.h>

namespace {

TEST(PassMode, CalibratedWhenNotRawAndAllFactorsSet) {
  measure::Calibration calibration;
  calibration.ZeroLeft = 7;
  calibration.ZeroRight = -9;
  // The first factor serves channel A and the second channel B. They differ so that a swap would
  // show: B gets 2 x 0.5 x 80 / 16000 = 0.005.
  calibration.RangeTable[2] = {2.0, 0.5};
  measure::PanelSnapshot panel;
  panel.A.Range = panel.B.Range = 2;

  const measure::PassMode mode = measure::SetUpMode(panel, calibration);
  EXPECT_TRUE(mode.Calibrated);
  EXPECT_DOUBLE_EQ(mode.A.TraceScale, 0.02);  // 2 x 2 x 80 / 16000
  EXPECT_DOUBLE_EQ(mode.B.TraceScale, 0.005);
  EXPECT_EQ(mode.A.ZeroOffset, 7);
  EXPECT_EQ(mode.B.ZeroOffset, -9);
  for (const measure::ChannelMode* channel : {&mode.A, &mode.B}) {
    EXPECT_EQ(channel->Precision, 4);
    EXPECT_EQ(channel->Decimals, 3);
    EXPECT_EQ(channel->UnitLetter, 'V');
  }
}

TEST(PassMode, RawUsesFactorOneAndNoOffset) {
  struct Case {
    const char* name;
    bool rawMode;
    double factorR3;
  };
  // Either cause is enough alone: a single factor of 0, here B's on range 3, takes both channels
  // out of calibration.
  const Case cases[] = {{"raw chosen", true, 1.0}, {"not calibrated", false, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    measure::Calibration calibration;
    calibration.ZeroLeft = 7;
    calibration.ZeroRight = -9;
    calibration.MaxLevel = 32000;
    calibration.RangeTable[1] = {2.0, 2.0};
    calibration.RangeTable[3].Right = c.factorR3;
    measure::PanelSnapshot panel;
    panel.RawMode = c.rawMode;

    const measure::PassMode mode = measure::SetUpMode(panel, calibration);
    EXPECT_FALSE(mode.Calibrated);
    for (const measure::ChannelMode* channel : {&mode.A, &mode.B}) {
      EXPECT_DOUBLE_EQ(channel->TraceScale, 0.005);  // 2 x 80 / 32000
      EXPECT_EQ(channel->ZeroOffset, 0);
      EXPECT_EQ(channel->Precision, 5);
      EXPECT_EQ(channel->Decimals, 0);
      EXPECT_EQ(channel->UnitLetter, ' ');
    }
    EXPECT_EQ(calibration.ZeroLeft, 7);
  }
}

}  // namespace
