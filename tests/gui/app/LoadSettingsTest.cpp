/*
 * Starts the window on different settings texts and follows each value to where it shows: the
 * parsed Settings, the captions and button states, the status bar and the debug log. Each text is
 * Minimal, which names the devices, with further lines appended. A table of cases covers the
 * number rules, where a value that cannot be used gives way to its default and is listed in
 * Unused. The remaining tests cover captions, the log's wording, an uncalibrated file and the
 * generator's signals.
 */
#include <QGroupBox>
#include <QPushButton>
#include <QStatusBar>

#include "platform/ui/SpeedButton.h"
#include "tests/gui/app/SoundMeterFixture.h"

namespace {

using LoadSettingsTest = SoundMeterFixture;

TEST_F(LoadSettingsTest, OnlyTheDeviceNamesGiveEveryDefault) {
  WriteSettings(Minimal);
  ASSERT_TRUE(Start());
  const settings::Settings& s = window->Config();
  EXPECT_FALSE(s.DebugMode);
  EXPECT_EQ(s.Cal.MaxLevel, 16000);
  EXPECT_DOUBLE_EQ(s.Cal.MaxVoltage, 0.1);
  // Derived from the two values above: 0.1 V / 16000 counts = 0.00000625 V per count.
  EXPECT_DOUBLE_EQ(s.Cal.VoltsPerCount, 0.00000625);
  // The table is indexed by range number, from 1 to 4, not from 0.
  for (int range = 1; range <= 4; ++range) {
    EXPECT_EQ(s.Cal.RangeTable[range].Left, 1.0);
    EXPECT_EQ(s.Cal.RangeTable[range].Right, 1.0);
  }
  EXPECT_TRUE(s.Cal.IsCalibrated());
  const app::TSoundMeter& w = *window;
  const char* labels[] = {"0.3V", "3V", "30V", "3A"};
  ui::SpeedButton* left[] = {w.L03, w.L3, w.L30, w.L3A};
  ui::SpeedButton* right[] = {w.R03, w.R3, w.R30, w.R3A};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(left[i]->text(), labels[i]);
    EXPECT_EQ(right[i]->text(), labels[i]);
  }
  EXPECT_EQ(w.windowTitle(), "Kalvinta and Devidozava");
  EXPECT_EQ(w.ChannelL->title(), "Channel A");
  EXPECT_EQ(w.ChannelR->title(), "Channel B");
  EXPECT_EQ(w.TimeBase->title(), "Time base:");
  EXPECT_EQ(w.Definition->text(), "Saving definitions");
  EXPECT_EQ(w.TriggerEnable->text(), "Trigger");
  EXPECT_EQ(w.Close->text(), "Close");
  EXPECT_TRUE(w.ChA->Down());
  EXPECT_FALSE(w.ChB->Down());
  // The height here is 578; the next test, with XPlook=1, expects 584.
  EXPECT_EQ(w.OuterSizeConstraint(), QSize(754, 578));
}

TEST_F(LoadSettingsTest, CaptionsComeFromSectionVisibleAndTheRanges) {
  // Only Range2 gets labels, which land on L3 and R3, the second button of each channel. LabelR is
  // in quotes so that its outer blanks survive.
  WriteSettings(std::string(Minimal) +
                "[Program]\nChannelL=1\nXPlook=1\n"
                "[Range2]\nLabelL=5 mA\nLabelR=\"  2V \"\n"
                "[Visible]\nCaption=Scope\nChannelA=Left\nTrigger=Trig\nTrigA=L\nTrigB=R\n"
                "TimeBase=ms/div\nSavingDefinition=Define\nRawData=Counts\nStart=Go\n"
                "StartSaving=Rec\nAbout=Info\nHelp=?\nClose=Quit\nHold=Freeze\n");
  ASSERT_TRUE(Start());
  const app::TSoundMeter& w = *window;
  EXPECT_EQ(w.L3->text(), "5 mA");
  EXPECT_EQ(w.R3->text(), "  2V ");
  EXPECT_EQ(w.windowTitle(), "Scope");
  EXPECT_EQ(w.ChannelL->title(), "Left");
  EXPECT_EQ(w.TriggerEnable->text(), "Trig");
  EXPECT_EQ(w.TriggerL->text(), "L");
  EXPECT_EQ(w.TriggerR->text(), "R");
  EXPECT_EQ(w.TimeBase->title(), "ms/div");
  EXPECT_EQ(w.Definition->text(), "Define");
  EXPECT_EQ(w.StartStop->text(), "Go");
  EXPECT_EQ(w.Saving->text(), "Rec");
  EXPECT_EQ(w.About->text(), "Info");
  EXPECT_EQ(w.Help->text(), "?");
  EXPECT_EQ(w.Close->text(), "Quit");
  EXPECT_EQ(w.Hold->text(), "Freeze");
  // Up by default, down here because of ChannelL=1.
  EXPECT_TRUE(w.ChB->Down());
  // The outer height grows by 6 pixels over the default, while the client area below keeps its
  // size.
  EXPECT_EQ(w.OuterSizeConstraint(), QSize(754, 584));
  EXPECT_EQ(w.size(), QSize(744, 549));
}

// Settings lines to append to Minimal, and what must come of them.
struct ValueCase {
  const char* lines;
  // The decimal separator handed to Start, standing for the user's locale.
  char separator;
  // Sixteen bits hold the largest level allowed, 65535.
  uint16_t maxLevel;
  double maxVoltage;
  bool debug;
  // False when a calibration factor is zero, which is a value that is read, not one that is
  // refused.
  bool calibrated;
  const char* unusedKey = "";  // the value named as not used, if any
};

class LoadSettingsValueTest : public SoundMeterFixture,
                              public ::testing::WithParamInterface<ValueCase> {};

TEST_P(LoadSettingsValueTest, ValuesFollowTheReadingRules) {
  const ValueCase& c = GetParam();
  WriteSettings(std::string(Minimal) + c.lines);
  ASSERT_TRUE(Start(c.separator));
  const settings::Settings& s = window->Config();
  EXPECT_EQ(s.Cal.MaxLevel, c.maxLevel);
  EXPECT_DOUBLE_EQ(s.Cal.MaxVoltage, c.maxVoltage);
  // The factor must follow the values in force, after any default has stepped in: MaxLevel=20000
  // gives 0.1 / 20000 = 0.000005.
  EXPECT_DOUBLE_EQ(s.Cal.VoltsPerCount, c.maxVoltage / c.maxLevel);
  EXPECT_EQ(s.DebugMode, c.debug);
  EXPECT_EQ(s.Cal.IsCalibrated(), c.calibrated);
  // A value not used is named at start, in one line of the status bar.
  const std::string status = window->StatusBar1->currentMessage().toStdString();
  if (*c.unusedKey == '\0') {
    EXPECT_TRUE(s.Unused.empty());
    EXPECT_EQ(status, "");
  } else {
    // Stops the test before Unused[0] is read from an empty list.
    ASSERT_EQ(s.Unused.size(), 1u);
    EXPECT_EQ(s.Unused[0].Key, c.unusedKey);
    EXPECT_EQ(status, settings::UnusedValuesSummary(s.Unused));
    // The line above compares the status with the function that words it; this one makes sure that
    // the wording really names the key.
    EXPECT_NE(status.find(c.unusedKey), std::string::npos) << status;
  }
}

// Hexadecimal 3E80 is 16000, which is also the default, so that it was read shows in the empty
// unusedKey. Levels are tried on both sides of their limits: 0 and 65536 are refused, 65535 is
// taken. Section and key names match in any case. A CalFactor of 0 is accepted and makes the file
// uncalibrated, whereas 1e23 is refused, so its default of 1 keeps the file calibrated.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadSettingsValueTest,
    ::testing::Values(
        ValueCase{"[Calibration]\nMaxLevel=0x3E80\n", '.', 16000, 0.1, false, true},
        ValueCase{"[Calibration]\nMaxLevel=$3E80\n", '.', 16000, 0.1, false, true},
        ValueCase{"[calibration]\nmaxlevel=20000\n", '.', 20000, 0.1, false, true},
        ValueCase{"[Calibration]\nMaxLevel=0\n", '.', 16000, 0.1, false, true, "MaxLevel"},
        ValueCase{"[Calibration]\nMaxLevel=65536\n", '.', 16000, 0.1, false, true, "MaxLevel"},
        ValueCase{"[Calibration]\nMaxLevel=-5\n", '.', 16000, 0.1, false, true, "MaxLevel"},
        ValueCase{"[Calibration]\nMaxLevel=65535\n", '.', 65535, 0.1, false, true},
        ValueCase{"[Calibration]\nMaxLevel=lots\n", '.', 16000, 0.1, false, true, "MaxLevel"},
        // The same file reads the same in every locale.
        ValueCase{"[Calibration]\nMaxVoltage=0,2\n", '.', 16000, 0.2, false, true},
        ValueCase{"[Calibration]\nMaxVoltage=0,2\n", ',', 16000, 0.2, false, true},
        ValueCase{"[Calibration]\nMaxVoltage=0.25\n", ',', 16000, 0.25, false, true},
        ValueCase{"[Calibration]\nMaxVoltage=0\n", ',', 16000, 0.1, false, true, "MaxVoltage"},
        ValueCase{"[Calibration]\nMaxVoltage=0.2.5\n", '.', 16000, 0.1, false, true,
                  "MaxVoltage"},
        ValueCase{"[Range2]\nCalFactorL=1e23\n", '.', 16000, 0.1, false, true, "CalFactorL"},
        ValueCase{"[Program]\nDebug=yes\n", '.', 16000, 0.1, false, true, "Debug"},
        ValueCase{"[Program]\nDebug=1\n", '.', 16000, 0.1, true, true},
        ValueCase{"[Range3]\nCalFactorR=0\n", '.', 16000, 0.1, false, false},
        ValueCase{"[Range1]\nCalFactorL=0.0\n", '.', 16000, 0.1, false, false}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });

TEST_F(LoadSettingsTest, TheDebugLogNamesEveryValueNotUsed) {
  // MaxVoltage stands before MaxLevel here, yet the summary names MaxLevel first: its order is not
  // that of the file.
  WriteSettings(std::string(Minimal) +
                "[Program]\nDebug=1\n[Calibration]\nMaxVoltage=0\nMaxLevel=-1\n"
                "[Range4]\nCalFactorR=huge\n");
  // With a comma as separator the log writes the default voltage as 0,1, while the refused text is
  // quoted as it stands in the file.
  ASSERT_TRUE(Start(','));
  // Copied now, because the status bar goes with the window before the log is read.
  const std::string status = window->StatusBar1->currentMessage().toStdString();
  EXPECT_EQ(status,
            "Kalvinta.ini: 3 values are not used, the defaults in their place: [Calibration] "
            "MaxLevel, [Calibration] MaxVoltage, [Range4] CalFactorR (see the debug log)");
  window.reset();
  const std::string log = LogText();
  for (const char* line :
       {"Kalvinta.ini [Calibration] MaxLevel=-1 is not used: must lie between 1 and 65535; the "
        "default 16000 is used.",
        "Kalvinta.ini [Calibration] MaxVoltage=0 is not used: must lie above 0 and at most 1000; "
        "the default 0,1 is used.",
        "Kalvinta.ini [Range4] CalFactorR=huge is not used: not a number; the default 1 is "
        "used."}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
}

// One zero factor, for one channel in one range, is enough to disable all eight range buttons and
// to switch both channels to raw data.
TEST_F(LoadSettingsTest, AnUncalibratedFileStartsInRawModeWithTheRangesDisabled) {
  WriteSettings(std::string(Minimal) + "[Range3]\nCalFactorR=0\n");
  ASSERT_TRUE(Start());
  const app::TSoundMeter& w = *window;
  EXPECT_TRUE(w.RawMode());
  EXPECT_EQ(w.RawData->text(), "Raw data");
  for (ui::SpeedButton* range : {w.L03, w.R03, w.L3, w.R3, w.L30, w.R30, w.L3A, w.R3A}) {
    EXPECT_FALSE(range->isEnabled());
  }
}

TEST_F(LoadSettingsTest, GeneratorSignalsAreRead) {
  WriteSettings(std::string(Minimal) +
                "[Generator]\nWaveA=Triangle\nFrequencyA=250\nAmplitudeB=100\nWaveB=noise\n");
  ASSERT_TRUE(Start());
  const wavein::GeneratorConfig& g = window->Config().Generator;
  EXPECT_EQ(g.A.Wave, wavein::Waveform::Triangle);
  EXPECT_EQ(g.A.Frequency, 250);
  // AmplitudeA is not in the file, so 8000 is the default; a signal may be given in part.
  EXPECT_EQ(g.A.Amplitude, 8000);
  EXPECT_EQ(g.B.Wave, wavein::Waveform::Square);  // an unknown wave keeps the default
  // The refused WaveB costs B nothing else: its amplitude is still read.
  EXPECT_EQ(g.B.Amplitude, 100);
  ASSERT_EQ(window->Config().Unused.size(), 1u);
  EXPECT_EQ(window->Config().Unused[0].Key, "WaveB");
}

}  // namespace
