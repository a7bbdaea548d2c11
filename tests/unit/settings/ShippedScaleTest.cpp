// The shipped settings agree with themselves on range 1, where the panel starts: a deviation
// that the legend calls one division is one division of the trace, and the readout gives it the
// same volts.
#include <gtest/gtest.h>

#include "measure/PassMode.h"
#include "measure/ScopeGeometry.h"
#include "scope/LegendText.h"
#include "settings/DefaultSettings.h"
#include "settings/Settings.h"

namespace {

TEST(ShippedSettings, OnRange1TheLegendTheTraceAndTheReadoutShowTheSameVolts) {
  const settings::Settings shipped =
      settings::ReadSettings(profile::ProfileFile::FromText(settings::DefaultSettingsText()), '.');
  const measure::Calibration& cal = shipped.Cal;
  measure::PanelSnapshot panel;
  panel.A.Range = panel.B.Range = 1;
  const measure::PassMode mode = measure::SetUpMode(panel, cal);
  ASSERT_TRUE(mode.Calibrated);
  for (const measure::ChannelMode* channel : {&mode.A, &mode.B}) {
    // Counts in one division of the trace, and their volts on the readout.
    const double countsPerDivision = measure::ScopeDivHeight / channel->TraceScale;
    const double volts = countsPerDivision * channel->Factor * cal.VoltsPerCount;
    const scope::LegendText legend =
        scope::PerDivisionText(QString::fromStdString(cal.LabelL[1]), '.');
    ASSERT_TRUE(legend.Ok());
    EXPECT_EQ(legend.Text, QString::number(volts, 'f', 2) + " V");
  }
}

}  // namespace
