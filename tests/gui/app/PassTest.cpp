#include <QScrollBar>

#include "app/ReadoutLabel.h"
#include "app/ScopeImage.h"
#include "platform/ui/SpeedButton.h"
#include "tests/gui/app/SoundMeterFixture.h"

namespace {

using audio::FramesPerBuffer;

const QRgb Yellow = qRgb(255, 255, 0);
const QRgb Aqua = qRgb(0, 255, 255);

class PassTest : public SoundMeterFixture {
 protected:
  void StartWith(const std::string& extra = "") {
    WriteSettings(std::string(Minimal) + "[Program]\nChannelL=1\n" + extra);
    ASSERT_TRUE(Start());
    window->StartStopClick();
  }

  // A: a square wave of +-8000 counts, low for 50 frames, then high for 50; B: a constant.
  void Feed(int16_t b) {
    std::vector<int16_t> frames(2 * FramesPerBuffer);
    for (int i = 0; i < FramesPerBuffer; ++i) {
      frames[2 * i] = (i / 50) % 2 == 0 ? -8000 : 8000;
      frames[2 * i + 1] = b;
    }
    ASSERT_TRUE(Device().Complete(frames.data(), FramesPerBuffer));
    Pump();
  }

  QString Text(app::ReadoutLabel* label) const { return label->text(); }
  QRgb Pixel(int x, int y) const { return window->Oscilloscope->Picture().Pixel(x, y); }
  QColor Lamp() const { return window->Synchronized->palette().color(QPalette::Window); }
};

TEST_F(PassTest, AKnownBufferGivesItsReadoutsIndicatorAndTraces) {
  StartWith();
  window->ACactiveR->click();  // B in DC
  window->TriggerEnable->click();
  ASSERT_TRUE(window->TriggerL->Down());
  Feed(-800);
  EXPECT_EQ(Text(window->DisplayL), "0.050V ");
  EXPECT_EQ(Text(window->LFrequency), "441 ");  // 40 periods over 4000 frames
  EXPECT_EQ(Text(window->DisplayR), "-0.005V ");
  EXPECT_EQ(Text(window->RFrequency), "    ");
  EXPECT_EQ(Lamp(), QColor(255, 255, 0));
  EXPECT_TRUE(window->Synchronized->isEnabled());
  // The window starts one frame after the rising edge at frame 50: A high (80 pixels above the
  // centre at 0.01 pixels per count), B 8 pixels below it.
  EXPECT_EQ(Pixel(0, 176), Yellow);
  EXPECT_EQ(Pixel(0, 264), Aqua);
  EXPECT_EQ(Pixel(48, 176), Yellow);  // still high until frame 99, column 48
  EXPECT_EQ(Pixel(60, 336), Yellow);  // low from frame 100 on
}

TEST_F(PassTest, WithoutTriggerTheWindowStartsAtFrameZeroAndTheLampStaysFace) {
  StartWith();
  Feed(0);
  EXPECT_EQ(Pixel(0, 336), Yellow);  // frame 0 is low
  EXPECT_NE(Lamp(), QColor(255, 255, 0));
  EXPECT_FALSE(window->Synchronized->isEnabled());
}

TEST_F(PassTest, HoldFreezesThePictureButNotTheReadouts) {
  StartWith();
  Feed(0);
  window->Hold->click();
  EXPECT_EQ(window->Hold->text(), "Release");
  EXPECT_EQ(window->Hold->FontColor(), QColor(255, 0, 0));
  const QImage frozen = window->Oscilloscope->Picture().Image().copy();
  window->TriggerEnable->click();
  Feed(4000);
  EXPECT_EQ(window->Oscilloscope->Picture().Image(), frozen);
  EXPECT_EQ(Text(window->DisplayR), "0.025V ");
  window->Hold->click();
  EXPECT_EQ(window->Hold->text(), "Hold");
  EXPECT_EQ(window->Hold->FontColor(), QColor(0, 128, 0));
  Feed(4000);
  EXPECT_NE(window->Oscilloscope->Picture().Image(), frozen);
}

TEST_F(PassTest, ASwitchedOffChannelBlanksAtOnceAndStaysBlank) {
  StartWith();
  Feed(0);
  window->ChA->click();
  EXPECT_EQ(Text(window->DisplayL), "     ");
  EXPECT_EQ(Text(window->LFrequency), "     ");
  for (QWidget* control : std::initializer_list<QWidget*>{
           window->LGain, window->LZero, window->TrigLevelL, window->ACactiveL, window->ValueL,
           window->FrequencyL}) {
    EXPECT_FALSE(control->isEnabled());
  }
  Feed(0);
  EXPECT_EQ(Text(window->DisplayL), "    ");
  EXPECT_NE(Pixel(0, 336), Yellow);  // the trace is gone with the next buffer
  window->ChA->click();
  EXPECT_TRUE(window->LGain->isEnabled());
  Feed(0);
  EXPECT_EQ(Text(window->DisplayL), "0.050V ");
}

TEST_F(PassTest, TheTriggerSwitchCaptionsNameTheNextActionAndAlwaysStartOnA) {
  StartWith();
  window->TriggerEnable->click();
  EXPECT_EQ(window->TriggerEnable->text(), "Trig.disable");
  EXPECT_TRUE(window->TriggerEnabled());
  window->TriggerR->click();
  EXPECT_FALSE(window->TriggerL->Down());
  window->TriggerEnable->click();
  EXPECT_EQ(window->TriggerEnable->text(), "Trigger");
  EXPECT_FALSE(window->TriggerL->isEnabled());
  EXPECT_FALSE(window->TriggerR->isEnabled());
  EXPECT_TRUE(window->TriggerR->Down());  // left as it was
  window->TriggerEnable->click();
  EXPECT_TRUE(window->TriggerL->Down());
  EXPECT_FALSE(window->TriggerR->Down());
}

// The zero offsets of the settings survive a look at the raw data.
TEST_F(PassTest, RawModeAndBackKeepsTheZeroCalibration) {
  StartWith("[Calibration]\nZero right=100\n");
  window->ACactiveR->click();  // B in DC
  Feed(100);
  EXPECT_EQ(Text(window->DisplayR), "0.000V ");
  window->RawData->click();
  EXPECT_EQ(window->RawData->text(), "Raw data");
  EXPECT_TRUE(window->RawMode());
  Feed(100);
  EXPECT_EQ(Text(window->DisplayR), "100  ");
  window->RawData->click();
  EXPECT_EQ(window->RawData->text(), "Calibrated");
  Feed(100);
  EXPECT_EQ(Text(window->DisplayR), "0.000V ");
}

TEST_F(PassTest, WithoutCalibrationRawDataOnlyTogglesTheTraceScale) {
  StartWith("[Range1]\nCalFactorL=0\n");
  Feed(0);
  EXPECT_EQ(Text(window->DisplayL), "8000  ");
  EXPECT_EQ(Pixel(0, 336), Yellow);  // -8000 counts at 0.01 pixels per count
  window->RawData->click();
  EXPECT_EQ(window->RawData->text(), "Raw data");
  EXPECT_TRUE(window->RawMode());
  Feed(0);
  // 240 pixels per 32767 counts: -8000 counts lie 59 pixels below the centre.
  EXPECT_EQ(Pixel(0, 315), Yellow);
}

}  // namespace
