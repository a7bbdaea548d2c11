/*
 * Checks what a click on a time-base button does to the input device, a running capture and the
 * graticule, with a scripted backend whose opens can be counted or made to fail. The device starts
 * out stopped, so tests that need a capture call StartStopClick first. Complete followed by Pump
 * then takes one buffer through to the session.
 */
#include <QComboBox>

#include "app/ScopeImage.h"
#include "platform/ui/SpeedButton.h"
#include "tests/gui/app/SoundMeterFixture.h"

namespace {

using TimeBaseTest = StartedSoundMeter;

TEST_F(TimeBaseTest, EachButtonReopensTheDeviceAtItsRate) {
  const std::pair<ui::SpeedButton*, uint32_t> buttons[] = {
      {window->T16k, 16000}, {window->T6k, 6000}, {window->T2k, 2000}, {window->T44k1, 44100}};
  // Counted before the first click, so the ++opens below demands exactly one open per button.
  unsigned opens = backend->OpenCount();
  for (const auto& [button, rate] : buttons) {
    button->click();
    EXPECT_EQ(window->Session().Engine().SampleRate(), rate);
    EXPECT_EQ(Device().Format().samplesPerSec, rate);
    // Four bytes per frame: 16000 frames a second make 64000 bytes.
    EXPECT_EQ(Device().Format().avgBytesPerSec, 4 * rate);
    EXPECT_EQ(backend->OpenCount(), ++opens);
    EXPECT_FALSE(Device().Started());  // stopped before, stopped after
    EXPECT_EQ(Device().Queued().size(), 2u);
  }
}

TEST_F(TimeBaseTest, ACaptureGoesOnAtTheNewRateWithItsStopCaption) {
  window->StartStopClick();
  Complete();
  Pump();
  window->T2k->click();
  EXPECT_TRUE(window->Session().Engine().CaptureRunning());
  EXPECT_TRUE(Device().Started());
  EXPECT_EQ(Device().Format().samplesPerSec, 2000u);
  EXPECT_EQ(window->StartStop->text(), "Stop");
  EXPECT_TRUE(window->StartStop->Down());
  // Read after the click, so the check holds whatever the reopen does to the count.
  const long before = window->Session().BuffersConsumed();
  Complete();
  Pump();
  EXPECT_EQ(window->Session().BuffersConsumed(), before + 1);
  EXPECT_EQ(window->Session().Engine().DoneBuffer(), 1);  // the first buffer queued after the reopen
}

TEST_F(TimeBaseTest, TheGraticuleIsRedrawnForTheNewTimeBase) {
  // A deep copy, so a later redraw cannot change the picture compared against.
  const QImage at1ms = window->Session().GraticuleBitmap().Image().copy();
  window->T6k->click();
  EXPECT_NE(window->Session().GraticuleBitmap().Image(), at1ms);
  EXPECT_EQ(window->Oscilloscope->Picture().Image(), window->Session().GraticuleBitmap().Image());
  window->T44k1->click();
  EXPECT_EQ(window->Session().GraticuleBitmap().Image(), at1ms);
}

// A device that went away (its sound server stopped) does not end the program on a time-base
// change: the panel says why and stays, stopped, and Start looks for the device again.
TEST_F(TimeBaseTest, AReopenThatFailsIsSaidAndStartOpensTheDeviceAgain) {
  window->StartStopClick();
  // Set only once the capture runs, so the open that fails is the one the next click causes.
  backend->FailCall(ScriptedCall::Open, 1);
  window->T16k->click();
  EXPECT_FALSE(window->Ended());
  EXPECT_EQ(quitStatus, std::nullopt);
  // Fatal on a mismatch, because the next check indexes the first call.
  ASSERT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(prompts.Calls()[0].text,
            "The input device does not open (the sound system failed): choose another input");
  EXPECT_FALSE(window->Session().Engine().IsOpen());
  EXPECT_EQ(window->StartStop->text(), "Start");
  EXPECT_FALSE(window->StartStop->Down());
  EXPECT_TRUE(window->WaveInDevices->isEnabled());

  const unsigned refreshes = backend->RefreshCount();
  window->StartStopClick();
  EXPECT_EQ(backend->RefreshCount(), refreshes + 1) << "the devices are listed anew";
  EXPECT_TRUE(window->Session().Engine().CaptureRunning());
  // The rate picked by the failed click is kept for the retry.
  EXPECT_EQ(Device().Format().samplesPerSec, 16000u);
  EXPECT_EQ(window->StartStop->text(), "Stop");
  EXPECT_EQ(prompts.Calls().size(), 1u);
}

}  // namespace
