#include "record/RecordingControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedPrompts.h"

namespace record {
namespace {

using Kind = ui::ScriptedPrompts::Kind;

// The window as a recording sees it, without a widget: what it was told to show, and a capture
// that starts and stops on request.
class FakePanel : public RecordingPanel {
 public:
  bool CaptureRunning() const override { return running; }
  void ToggleCapture() override {
    ++toggles;
    running = !running && startable;
    if (whileMessagesRun) whileMessagesRun();
  }
  WavLayout CaptureLayout() const override { return {8000, 2, 16}; }
  uint64_t LostFrames() const override { return lostFrames; }
  bool Ended() const override { return ended; }
  void LetMessagesRun() override {
    if (whileMessagesRun) whileMessagesRun();
  }
  void AfterThisPass(std::function<void()> step) override { afterPass.push_back(std::move(step)); }
  RecordingDefinition NextRecording() const override { return next; }
  void LockRecordType(bool locked) override { recordTypeLocked = locked; }
  void ShowSaving(bool recording) override { saving = recording; }
  void ShowStatus(const std::string& text) override { status = text; }
  void SetTimeBaseEnabled(bool enabled) override { timeBaseEnabled = enabled; }
  Readouts ReadReadouts() const override { return readouts; }
  void StartTimer(uint32_t intervalMs) override { timerMs = intervalMs; }
  void StopTimer() override { timerMs.reset(); }

  bool running = false;
  bool startable = true;
  int toggles = 0;
  uint64_t lostFrames = 0;
  bool ended = false;
  std::function<void()> whileMessagesRun;
  std::vector<std::function<void()>> afterPass;
  RecordingDefinition next;
  Readouts readouts;
  bool recordTypeLocked = false;
  bool saving = false;
  std::string status;
  bool timeBaseEnabled = true;
  std::optional<uint32_t> timerMs;
};

// A recording control with a panel and prompts of its own.
struct Rig {
  FakePanel panel;
  ui::ScriptedPrompts prompts;
  RecordingControl control{panel, prompts, ','};

  void ExpectIdle() const {
    EXPECT_FALSE(control.Active());
    EXPECT_FALSE(panel.saving);
    EXPECT_FALSE(panel.recordTypeLocked);
    EXPECT_TRUE(panel.timeBaseEnabled);
    EXPECT_FALSE(panel.timerMs);
  }
};

class RecordingControlTest : public ::testing::Test {
 protected:
  // The next recording, of the given kind, to the scratch folder's file.
  RecordingDefinition Next(bool continual, uint32_t seconds, uint32_t intervalMs = 0) const {
    return {continual, File(), seconds, intervalMs};
  }
  std::string File() const { return folder.File("recorded"); }

  ScratchFolder folder;
  Rig rig;
  FakePanel& panel = rig.panel;
  ui::ScriptedPrompts& prompts = rig.prompts;
  RecordingControl& control = rig.control;
};

TEST_F(RecordingControlTest, AContinualRecordingRunsFromItsQuestionToItsTick) {
  panel.next = Next(true, 1);
  prompts.QueueConfirm(true);
  control.SavingClick();
  ASSERT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(prompts.Calls()[0].kind, Kind::Confirm);
  EXPECT_EQ(prompts.Calls()[0].text, "The size of the WAV file will be 31kB. Proceed?");
  EXPECT_TRUE(control.Active());
  EXPECT_TRUE(panel.running);
  EXPECT_TRUE(panel.saving);
  EXPECT_TRUE(panel.recordTypeLocked);
  EXPECT_FALSE(panel.timeBaseEnabled);
  EXPECT_EQ(panel.timerMs, 1000u);

  const std::vector<uint8_t> first(400, 1), second(100, 2);
  control.BufferDone(first);
  control.BufferDone(second);
  control.TimerTick();
  rig.ExpectIdle();
  EXPECT_FALSE(panel.running);
  EXPECT_EQ(panel.toggles, 2);
  EXPECT_EQ(panel.status, "");
  const std::string bytes = ReadWholeFile(File());
  ASSERT_EQ(bytes.size(), WavHeaderSize + 500);
  EXPECT_EQ(bytes.substr(WavHeaderSize), std::string(400, '\1') + std::string(100, '\2'));

  // Ended, nothing more goes to the file, the user or the capture.
  control.BufferDone(first);
  control.TimerTick();
  control.End();
  EXPECT_EQ(ReadWholeFile(File()).size(), WavHeaderSize + 500);
  EXPECT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(panel.toggles, 2);
}

// A capture found running is left running by the start; the end switches it over once.
TEST_F(RecordingControlTest, ASampledRecordingWritesTheReadoutsOfEachTickUntilItsLastLine) {
  panel.next = Next(false, 1, 500);
  panel.running = true;
  control.SavingClick();
  EXPECT_TRUE(prompts.Calls().empty());
  EXPECT_EQ(panel.status, "Saved samples: 0/2");
  EXPECT_EQ(panel.timerMs, 500u);
  EXPECT_TRUE(panel.timeBaseEnabled);  // a CSV line holds no samples of the rate

  panel.readouts = {" 0.050V ", "-0.005V "};
  control.TimerTick();
  EXPECT_EQ(panel.status, "Saved samples: 1/2");
  EXPECT_TRUE(control.Active());
  panel.readouts = {"     ", "1.250V "};
  control.TimerTick();
  rig.ExpectIdle();
  EXPECT_EQ(panel.toggles, 1);
  EXPECT_FALSE(panel.running);
  EXPECT_EQ(ReadWholeFile(File()), "time;A;B;\r\n0,5;0.050V;-0.005V\r\n1;;1.250V\r\n");
}

TEST_F(RecordingControlTest, TheStatusTellsTheFramesLostSinceTheStart) {
  const struct Case {
    bool continual;
    std::string whileRecording;
    std::string afterTheEnd;
  } cases[] = {
      {true, "Recording, frames lost: 3", "Recording, frames lost: 3"},
      {false, "Saved samples: 0/1, frames lost: 3", "Saved samples: 1/1, frames lost: 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.continual);
    Rig fresh;
    fresh.panel.next = Next(c.continual, 1, 1000);
    fresh.panel.lostFrames = 40;  // lost before the start
    fresh.prompts.QueueConfirm(true);
    fresh.control.SavingClick();
    const std::string atStart = fresh.panel.status;
    fresh.control.BufferDone(std::vector<uint8_t>(4, 0));
    EXPECT_EQ(fresh.panel.status, atStart) << "no frame lost yet";
    fresh.panel.lostFrames = 43;
    fresh.control.BufferDone(std::vector<uint8_t>(4, 0));
    EXPECT_EQ(fresh.panel.status, c.whileRecording);
    fresh.control.TimerTick();
    EXPECT_FALSE(fresh.control.Active());
    EXPECT_EQ(fresh.panel.status, c.afterTheEnd);
  }
}

// Toggling the capture, the size question and the repaint of a sampled start each let messages
// run; a program that ended meanwhile starts no timer and asks nothing more.
TEST_F(RecordingControlTest, AStartGoesNoFurtherOnceTheProgramHasEnded) {
  const struct Case {
    const char* moment;
    bool continual;
    bool captureRunning;
    bool endInTheBox;
  } cases[] = {
      {"starting the capture", true, false, false},
      {"the size question", true, true, true},
      {"the repaint of the progress", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    Rig fresh;
    FakePanel& fake = fresh.panel;
    fake.next = Next(c.continual, 1, 1000);
    fake.running = c.captureRunning;
    if (c.endInTheBox) {
      fresh.prompts.QueueConfirm(true);
      fresh.prompts.SetWhileOpen([&](const ui::ScriptedPrompts::Call&) { fake.ended = true; });
    } else {
      fake.whileMessagesRun = [&] { fake.ended = true; };
    }
    fresh.control.SavingClick();
    EXPECT_FALSE(fresh.control.Active());
    EXPECT_FALSE(fake.timerMs);
    EXPECT_FALSE(fake.saving);
    EXPECT_EQ(fresh.prompts.Calls().size(), c.endInTheBox ? 1u : 0u);
    EXPECT_EQ(fake.toggles, c.captureRunning ? 0 : 1);
    // The end of the program closes what the start had opened, without a word.
    fresh.control.End();
    EXPECT_EQ(fresh.prompts.Calls().size(), c.endInTheBox ? 1u : 0u);
  }
}

// The error box runs the event loop; inside the pass it would let another pass take the buffer
// still being handed back.
TEST_F(RecordingControlTest, AFailedAppendIsToldOnceThePassIsOver) {
  panel.next = Next(true, 10);
  prompts.QueueConfirm(true);
  control.SavingClick();
  {
    FileSizeLimit limit(WavHeaderSize + 100);
    control.BufferDone(std::vector<uint8_t>(400, 7));
  }
  rig.ExpectIdle();
  EXPECT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(panel.toggles, 1);
  ASSERT_EQ(panel.afterPass.size(), 1u);
  panel.afterPass[0]();
  ASSERT_EQ(prompts.Calls().size(), 2u);
  EXPECT_EQ(prompts.Calls()[1].kind, Kind::Error);
  EXPECT_EQ(prompts.Calls()[1].text, "Disk full");
  EXPECT_EQ(panel.toggles, 2);
  EXPECT_FALSE(panel.running);
  EXPECT_EQ(ReadWholeFile(File()).size(), WavHeaderSize + 100);
}

}  // namespace
}  // namespace record
