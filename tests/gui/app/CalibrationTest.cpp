// True volts from a tone of known RMS through the calibration dialog: the readout and the
// analyser show them at once and after a new start, the settings file holds the new values with
// every other line kept, and a reading that cannot calibrate is refused.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/AnalyserWindow.h"
#include "app/CalibrationDialog.h"
#include "app/ReadoutLabel.h"
#include "tests/gui/app/SoundMeterFixture.h"

namespace {

constexpr double ToneRms = 0.5;  // volts: what a generator set to 0.5 V RMS gives

class CalibrationTest : public SoundMeterFixture {
 protected:
  void StartRunning() {
    ASSERT_TRUE(Start());
    window->StartStopClick();
  }

  // A second of a 1 kHz tone of this amplitude in counts on channel A, 0 on B, buffer by buffer.
  void FeedTone(double amplitude, int buffers = 11) {
    std::vector<int16_t> frames(2 * audio::FramesPerBuffer);
    for (int k = 0; k < buffers; ++k) {
      for (int32_t i = 0; i < audio::FramesPerBuffer; ++i) {
        const double t = double(fed_ + i) / 44100;
        const double value = amplitude * std::sin(2 * std::numbers::pi * 1000 * t);
        frames[2 * i] = int16_t(std::clamp(std::lround(value), -32768L, 32767L));
        frames[2 * i + 1] = 0;
      }
      fed_ += audio::FramesPerBuffer;
      ASSERT_TRUE(Device().Complete(frames.data(), audio::FramesPerBuffer));
      Pump();
    }
  }

  app::CalibrationDialog& Dialog() {
    window->CalibrationClick();
    return *window->CalibrationWindow();
  }

  int64_t fed_ = 0;
};

// The panel shows the mean of the rectified signal, which for a sine is 2 sqrt 2 / pi of its
// RMS; the analyser shows the RMS itself.
const double PanelReading = ToneRms * 2 * std::numbers::sqrt2 / std::numbers::pi;

TEST_F(CalibrationTest, AToneOfKnownRmsGivesTrueVoltsAtOnceAndAfterARestart) {
  WriteSettings(std::string("; my settings\n") + Minimal +
                "[Calibration]\nMaxLevel=16000\nMaxVoltage=0.1\n[Range2]\nCalFactorL=10\n"
                "[Visible]\nCaption=Mine\n");
  StartRunning();
  window->AnalyserClick();
  app::CalibrationDialog& dialog = Dialog();
  ASSERT_TRUE(dialog.isVisible());
  FeedTone(10000);
  EXPECT_TRUE(dialog.Now->text().contains("RMS")) << dialog.Now->text().toStdString();
  dialog.KindChoice->setCurrentIndex(0);  // AC, its RMS
  dialog.Volts->setValue(ToneRms);
  FeedTone(10000);
  dialog.CalibrateButton->click();
  ASSERT_TRUE(dialog.Message->text().startsWith("Calibrated")) << dialog.Message->text().toStdString();
  EXPECT_TRUE(dialog.Before->text().startsWith("0.0442 V RMS")) << dialog.Before->text().toStdString();
  EXPECT_TRUE(dialog.Now->text().startsWith("0.5000 V RMS")) << dialog.Now->text().toStdString();

  // At once: the next buffer reads true volts on the panel and in the analyser.
  FeedTone(10000, 1);
  const QString expected = QString::number(PanelReading, 'f', 3) + "V ";
  EXPECT_EQ(window->DisplayL->text(), expected);
  EXPECT_NEAR(window->Analyser()->Result().A.Levels.Rms, ToneRms, ToneRms * 1e-3);
  // Range 2 keeps the volts per count it had: ten times those of range 1 before.
  const measure::Calibration& cal = window->Config().Cal;
  // The trigger levels stay at the counts they had: 16000 - 14400.
  EXPECT_EQ(cal.MaxLevel - window->TrigLevelL->value(), 1600);
  EXPECT_EQ(cal.MaxLevel - window->TrigLevelR->value(), 1600);
  EXPECT_NEAR(cal.RangeTable[2].Left * cal.VoltsPerCount, 10 * 0.1 / 16000, 1e-15);

  // The file: the full scale follows the label "0.3V", every other line as it was.
  const std::string file = ReadWholeFile((folder / "Kalvinta.ini").string());
  EXPECT_NE(file.find("MaxVoltage=0.3\n"), std::string::npos) << file;
  EXPECT_NE(file.find("MaxLevel=" + std::to_string(cal.MaxLevel) + "\n"), std::string::npos);
  EXPECT_EQ(file.rfind("; my settings\n[Devices]\n", 0), 0u) << file;
  EXPECT_NE(file.find("[Visible]\nCaption=Mine\n"), std::string::npos) << file;

  // After a restart, the same.
  window.reset();
  fed_ = 0;
  StartRunning();
  window->AnalyserClick();
  FeedTone(10000, 1);
  EXPECT_EQ(window->DisplayL->text(), expected);
  EXPECT_NEAR(window->Analyser()->Result().A.Levels.Rms, ToneRms, ToneRms * 1e-3);
}

TEST_F(CalibrationTest, AReadingTooSmallOrClippedIsRefusedAndNothingIsWritten) {
  WriteSettings(Minimal);
  StartRunning();
  app::CalibrationDialog& dialog = Dialog();
  dialog.Volts->setValue(ToneRms);
  FeedTone(50);
  dialog.CalibrateButton->click();
  EXPECT_TRUE(dialog.Message->text().contains("too small")) << dialog.Message->text().toStdString();
  FeedTone(40000);  // beyond full scale: clipped
  dialog.CalibrateButton->click();
  EXPECT_TRUE(dialog.Message->text().contains("clips")) << dialog.Message->text().toStdString();
  EXPECT_EQ(ReadWholeFile((folder / "Kalvinta.ini").string()), Minimal);
  EXPECT_EQ(window->Config().Cal.MaxLevel, 16000);
}

TEST_F(CalibrationTest, AShortedInputSetsTheZero) {
  WriteSettings(Minimal);
  StartRunning();
  app::CalibrationDialog& dialog = Dialog();
  std::vector<int16_t> frames(2 * audio::FramesPerBuffer, 37);
  for (int k = 0; k < 11; ++k) {
    ASSERT_TRUE(Device().Complete(frames.data(), audio::FramesPerBuffer));
    Pump();
  }
  dialog.ZeroFirst->setChecked(true);
  EXPECT_FALSE(dialog.ZeroFirst->isChecked());
  EXPECT_EQ(window->Config().Cal.ZeroLeft, 37);
  EXPECT_NE(ReadWholeFile((folder / "Kalvinta.ini").string()).find("Zero left=37"),
            std::string::npos);
  ASSERT_TRUE(Device().Complete(frames.data(), audio::FramesPerBuffer));
  Pump();
  EXPECT_EQ(window->DisplayL->text(), "0.000V ");
}

}  // namespace
