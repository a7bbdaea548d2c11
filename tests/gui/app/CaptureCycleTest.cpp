#include <QComboBox>
#include <QPushButton>

#include "platform/ui/SpeedButton.h"
#include "tests/gui/app/SoundMeterFixture.h"

namespace {

using CaptureCycleTest = StartedSoundMeter;

TEST_F(CaptureCycleTest, StartStopTogglesTheDeviceAndTheButton) {
  window->StartStop->click();
  EXPECT_TRUE(window->Session().Engine().CaptureRunning());
  EXPECT_TRUE(Device().Started());
  EXPECT_TRUE(window->StartStop->Down());
  EXPECT_EQ(window->StartStop->text(), "Stop");
  EXPECT_EQ(window->StartStop->FontColor(), QColor(255, 0, 0));
  EXPECT_FALSE(window->WaveInDevices->isEnabled());

  window->StartStop->click();
  EXPECT_FALSE(window->Session().Engine().CaptureRunning());
  EXPECT_FALSE(Device().Started());
  EXPECT_FALSE(window->StartStop->Down());
  EXPECT_EQ(window->StartStop->text(), "Start");
  EXPECT_EQ(window->StartStop->FontColor(), QColor(0, 128, 0));
  EXPECT_TRUE(window->WaveInDevices->isEnabled());
}

TEST_F(CaptureCycleTest, BuffersFlowWhileRunningAndTwoStayQueued) {
  EXPECT_FALSE(Device().Complete(nullptr, 0));  // stopped after start-up: nothing is recorded
  window->StartStopClick();
  for (int i = 0; i < 3; ++i) {
    Complete();
    Pump();
    EXPECT_EQ(window->Session().BuffersConsumed(), i + 1);
    // Completing a buffer takes it off the device's queue, so a steady 2 means the consumed one
    // was queued again in the same round.
    EXPECT_EQ(Device().Queued().size(), 2u);
  }
}

TEST_F(CaptureCycleTest, StopHandsBackThePartBufferWhichIsConsumedInsideTheClick) {
  window->StartStopClick();
  const std::vector<int16_t> part(200, 9);
  // The 200 samples are 100 stereo frames, left and right interleaved, hence the count of 100.
  ASSERT_EQ(Device().PartialFill(part.data(), 100), 100u);
  window->StartStopClick();  // pumps the pending notification itself
  EXPECT_EQ(window->Session().BuffersConsumed(), 1);
  EXPECT_EQ(Device().Queued().size(), 2u);
  Pump();
  // Still 1: a notification left over from the stop must not count the part buffer twice.
  EXPECT_EQ(window->Session().BuffersConsumed(), 1);
}

TEST_F(CaptureCycleTest, ANotificationWithoutADoneBufferChangesNothing) {
  window->StartStopClick();
  const auto queued = Device().Queued();
  // Qt's event queue takes ownership of the posted event and deletes it after delivery, so the
  // plain new does not leak.
  QCoreApplication::postEvent(window.get(), new QEvent(app::TSoundMeter::BufferDoneEvent));
  Pump();
  EXPECT_EQ(window->Session().BuffersConsumed(), 0);
  EXPECT_EQ(Device().Queued(), queued);
}

TEST_F(CaptureCycleTest, ChoosingAnotherDeviceInTheBoxOpensItStopped) {
  window->WaveInDevices->setCurrentIndex(0);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test has to emit
  // it.
  emit window->WaveInDevices->activated(0);  // as the user's choice
  EXPECT_EQ(window->Session().Engine().SelectedDevice(), 0u);
  EXPECT_EQ(Device().Index(), 0u);
  EXPECT_FALSE(Device().Started());
  EXPECT_EQ(Device().Queued().size(), 2u);
  EXPECT_TRUE(prompts.Calls().empty());
}

TEST_F(CaptureCycleTest, ADeviceThatStopsWorkingStopsTheCaptureAndSaysWhy) {
  window->StartStopClick();
  const std::vector<int16_t> part(200, 9);
  Device().PartialFill(part.data(), 100);
  Device().Fail("No such device");
  Pump();
  EXPECT_FALSE(window->Session().Engine().CaptureRunning());
  EXPECT_EQ(window->StartStop->text(), "Start");
  EXPECT_TRUE(window->WaveInDevices->isEnabled());  // another device may be chosen
  EXPECT_EQ(window->Session().BuffersConsumed(), 1);          // what it had recorded is kept
  // Fatal on a mismatch, because the lines below index the first call.
  ASSERT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(prompts.Calls()[0].kind, ScriptedPrompts::Kind::Error);
  EXPECT_EQ(prompts.Calls()[0].text,
            "The input device stopped working: No such device\n"
            "Press Start to try it again, or choose another input.");
  EXPECT_FALSE(window->Ended());
  // Said once, whatever else arrives.
  QCoreApplication::postEvent(window.get(), new QEvent(app::TSoundMeter::BufferDoneEvent));
  Pump();
  EXPECT_EQ(prompts.Calls().size(), 1u);
}

TEST_F(CaptureCycleTest, HelpOpensTheDescription) {
  window->Help->click();
  EXPECT_EQ(launcher.HelpTopics(), std::vector<QString>{"Description"});
  EXPECT_TRUE(prompts.Calls().empty());

  // From here the launcher reports no viewer, and the window must fall back to an error box naming
  // the page.
  launcher.AnswerWith(ui::HelpOutcome::NoViewer);
  window->Help->click();
  ASSERT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(prompts.Calls()[0].kind, ScriptedPrompts::Kind::Error);
  EXPECT_TRUE(prompts.Calls()[0].text.contains(ScriptedLauncher::Page));
}

TEST_F(CaptureCycleTest, CloseEndsTheProgramWithSuccess) {
  window->StartStopClick();
  window->CloseClick();
  EXPECT_EQ(quitStatus, 0);
  EXPECT_FALSE(window->Session().Engine().CaptureRunning());
}

}  // namespace
