#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QRegularExpression>
#include <QTest>
#include <chrono>
#include <functional>

#include "app/ReadoutLabel.h"
#include "tests/gui/app/RecordingFixture.h"
#include "tests/gui/app/SoundMeterFixture.h"

namespace {

using InputWatchTest = StartedSoundMeter;

// Lets the event loop run until done() or the limit.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end) QTest::qWait(20);
  return done();
}

// A source that delivers nothing while capture runs (a sound server that hangs, a card that
// stalls) is said in the status line, and the readouts, which would show the last samples as
// live, are blanked; samples again, and the line goes.
TEST_F(InputWatchTest, AnInputWithoutSamplesForASecondIsSaidAndItsReadoutsBlanked) {
  using namespace std::chrono_literals;
  window->StartStopClick();
  Complete();
  Pump();
  ASSERT_NE(window->DisplayL->text().trimmed(), "") << "a readout of the buffer";
  const auto* state = window->findChild<QLabel*>("InputState");
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->isHidden());

  ASSERT_TRUE(WaitFor([&] { return !state->isHidden(); }, 5s)) << "said within a bounded wait";
  EXPECT_TRUE(
      QRegularExpression("^No samples from the input for [1-9] s$").match(state->text()).hasMatch())
      << state->text().toStdString();
  for (const app::ReadoutLabel* readout :
       {window->DisplayL, window->LFrequency, window->DisplayR, window->RFrequency}) {
    EXPECT_EQ(readout->text().trimmed(), "");
  }
  EXPECT_FALSE(window->Ended());

  const std::vector<int16_t> frames(200, 5);
  Device().PartialFill(frames.data(), 100);
  EXPECT_TRUE(WaitFor([&] { return state->isHidden(); }, 5s)) << "samples again";

  ASSERT_TRUE(WaitFor([&] { return !state->isHidden(); }, 5s));
  window->StartStopClick();
  EXPECT_TRUE(state->isHidden()) << "a stopped capture waits for nothing";
}

// The device box opened lists what is there now: the input in use gone (its card pulled, its
// server stopped), the box shows none rather than another, the status line says why, and Start
// says so too; back again, it is found by its name.
TEST_F(InputWatchTest, TheDeviceListOpenedShowsTheInputsOfNow) {
  QComboBox& box = *window->WaveInDevices;
  ASSERT_EQ(box.currentText(), "Signal generator");
  backend->ListAtNextRefresh({"Card"});
  box.showPopup();
  box.hidePopup();
  EXPECT_EQ(box.count(), 1);
  EXPECT_EQ(box.currentIndex(), -1);
  EXPECT_EQ(window->StatusBar1->currentMessage(),
            "The input \"Signal generator\" is not there any more: plug it in again, or choose "
            "another input");
  EXPECT_TRUE(prompts.Calls().empty()) << "no box in the way of choosing another";
  window->StartStopClick();
  EXPECT_FALSE(window->Session().CaptureRunning());
  ASSERT_EQ(prompts.Calls().size(), 1u);

  backend->ListAtNextRefresh({"USB Card", "Card", "Signal generator"});
  box.showPopup();
  box.hidePopup();
  EXPECT_EQ(box.count(), 3);
  EXPECT_EQ(box.currentText(), "Signal generator");
  window->StartStopClick();
  EXPECT_TRUE(window->Session().CaptureRunning());
  EXPECT_EQ(Device().Index(), 2u);
}

// A listing that hangs (a sound server that does not answer) does not hold the list up: it opens
// with the inputs known, and shows those of now once the listing answers.
TEST_F(InputWatchTest, TheDeviceListOpensAtOnceAndFillsInWhenAListingThatHangsAnswers) {
  using namespace std::chrono_literals;
  QComboBox& box = *window->WaveInDevices;
  const int known = box.count();
  ASSERT_LT(known, 3);
  backend->HoldListing();
  backend->ListAtNextRefresh({"USB Card", "Line Card", "Signal generator"});
  box.showPopup();
  EXPECT_TRUE(box.view()->isVisible());
  EXPECT_EQ(box.count(), known) << "the inputs known before";
  EXPECT_EQ(box.currentText(), "Signal generator");

  backend->Answer();
  ASSERT_TRUE(WaitFor([&] { return box.count() == 3; }, 10s)) << "filled in when it answers";
  EXPECT_EQ(box.itemText(0), "USB Card");
  EXPECT_EQ(box.currentText(), "Signal generator");
  EXPECT_TRUE(box.view()->isVisible()) << "the list stays open, with the inputs of now";
  box.hidePopup();
  window->StartStopClick();
  EXPECT_TRUE(window->Session().CaptureRunning());
  EXPECT_EQ(Device().Index(), 2u);
}

// Start on an input that stopped working looks for it anew; a listing that hangs holds the
// window up no more than the box, and the capture starts once the listing has answered.
TEST_F(InputWatchTest, StartWaitsForAListingThatHangsWithoutHoldingTheWindowUp) {
  using namespace std::chrono_literals;
  Device().Fail("Connection terminated");
  backend->HoldListing();
  window->StartStopClick();
  EXPECT_FALSE(window->Session().CaptureRunning());
  EXPECT_EQ(window->StatusBar1->currentMessage(),
            "Listing the inputs anew: the capture starts once they are listed");
  EXPECT_TRUE(prompts.Calls().empty());

  backend->Answer();
  ASSERT_TRUE(WaitFor([&] { return window->Session().CaptureRunning(); }, 10s))
      << "started once the listing answered";
  EXPECT_EQ(window->StatusBar1->currentMessage(), "");
  EXPECT_TRUE(window->StartStop->Down());
  EXPECT_TRUE(prompts.Calls().empty());
}

using InputWatchRecordingTest = RecordingFixture;

// A recording that gets no samples says so too: its file would otherwise look complete.
TEST_F(InputWatchRecordingTest, ARecordingWithoutSamplesSaysThatNothingIsRecorded) {
  using namespace std::chrono_literals;
  Define(record::TDataCapture::Continual, "10");
  prompts.QueueConfirm(true);
  window->Saving->click();
  ASSERT_TRUE(window->Session().Recording().Active());
  const auto* state = window->findChild<QLabel*>("InputState");
  ASSERT_TRUE(WaitFor([&] { return !state->isHidden(); }, 5s));
  EXPECT_TRUE(state->text().endsWith(": nothing is recorded meanwhile"))
      << state->text().toStdString();
}

}  // namespace
