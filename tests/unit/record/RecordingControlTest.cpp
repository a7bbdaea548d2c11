#include "record/RecordingControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/UnusualFiles.h"

using namespace record;
namespace {

using Kind = ScriptedPrompts::Kind;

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
  static constexpr uint32_t MarginMs = 2600;
  uint32_t DeliveryMarginMs() const override { return MarginMs; }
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
  ScriptedPrompts prompts;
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
  ScriptedPrompts& prompts = rig.prompts;
  RecordingControl& control = rig.control;
};

// 8000 Hz stereo 16-bit: 32000 bytes a second, so 1 s plans 32000 bytes, 8000 frames.
constexpr uint32_t OneSecond = 32000;

TEST_F(RecordingControlTest, AContinualRecordingEndsWithItsLastPlannedFrame) {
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
  EXPECT_EQ(panel.timerMs, 1000u + FakePanel::MarginMs) << "a deadline, not the end";
  EXPECT_EQ(panel.status, "Recording 0 s of 1 s, 0 kB");

  const std::vector<uint8_t> first(20000, 1), second(20000, 2);
  control.BufferDone(first);
  EXPECT_EQ(panel.status, "Recording 0 s of 1 s, 19 kB");
  control.BufferDone(second);
  rig.ExpectIdle();
  EXPECT_EQ(panel.status, "Saved 8000 frames");
  // The capture is switched over once the pass that ended the recording is over.
  EXPECT_EQ(panel.toggles, 1);
  ASSERT_EQ(panel.afterPass.size(), 1u);
  panel.afterPass[0]();
  EXPECT_EQ(panel.toggles, 2);
  EXPECT_FALSE(panel.running);
  const std::string bytes = ReadWholeFile(File());
  ASSERT_EQ(bytes.size(), WavHeaderSize + OneSecond);
  EXPECT_EQ(bytes.substr(WavHeaderSize), std::string(20000, '\1') + std::string(12000, '\2'));

  // Ended, nothing more goes to the file, the user or the capture.
  control.BufferDone(first);
  control.TimerTick();
  control.End();
  EXPECT_EQ(ReadWholeFile(File()).size(), WavHeaderSize + OneSecond);
  EXPECT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(panel.toggles, 2);
  EXPECT_EQ(panel.status, "Saved 8000 frames");
}

// Every way a continual recording ends keeps what arrived and says what the file holds; none
// leaves the status bar saying that it records.
TEST_F(RecordingControlTest, EveryEndOfAContinualRecordingTellsWhatTheFileHolds) {
  const struct Case {
    const char* end;
    std::function<void(RecordingControl&)> step;
    std::string status;
    int toggles;
  } cases[] = {
      {"the deadline", [](RecordingControl& c) { c.TimerTick(); },
       "Saved 4000 frames, ended 0,5 s short: the input delivered too little", 2},
      {"the user", [](RecordingControl& c) { c.SavingClick(); }, "Saved 4000 frames", 2},
      {"a failing device or the end of the program", [](RecordingControl& c) { c.End(); },
       "Saved 4000 frames", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    ScratchFolder own;
    Rig fresh;
    fresh.panel.next = {true, own.File("short.wav"), 1, 0};
    fresh.prompts.QueueConfirm(true);
    fresh.control.SavingClick();
    fresh.control.BufferDone(std::vector<uint8_t>(OneSecond / 2, 3));
    c.step(fresh.control);
    fresh.ExpectIdle();
    EXPECT_EQ(fresh.panel.status, c.status);
    EXPECT_EQ(fresh.panel.toggles, c.toggles);
    EXPECT_EQ(ReadWholeFile(own.File("short.wav")).size(), WavHeaderSize + OneSecond / 2);
  }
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
      {true, "Recording 0 s of 1 s, 0 kB, frames lost: 3",
       "Saved 2 frames, ended 1,0 s short: the input delivered too little, frames lost: 3"},
      {false, "Saved samples: 0/1, frames lost: 3", "Saved samples: 1/1, frames lost: 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.continual);
    ScratchFolder own;
    Rig fresh;
    fresh.panel.next = {c.continual, own.File("lost"), 1, 1000};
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
      {"the question about the existing file", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    Rig fresh;
    FakePanel& fake = fresh.panel;
    fake.next = Next(c.continual, 1, 1000);
    fake.running = c.captureRunning;
    if (!c.continual && c.endInTheBox) WriteWholeFile(File(), "kept");
    if (c.endInTheBox) {
      fresh.prompts.QueueConfirm(true);
      fresh.prompts.QueueAsk(true);
      fresh.prompts.SetWhileOpen([&](const ScriptedPrompts::Call&) { fake.ended = true; });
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
  EXPECT_EQ(panel.status, "Saved 25 frames");
}

// The question names the file and comes before anything else is asked; No, the default, keeps
// the file and leaves the capture as the click found it.
TEST_F(RecordingControlTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  const struct Case {
    bool continual;
    bool replace;
    bool captureRunning;
  } cases[] = {
      {true, false, false}, {true, false, true},  {false, false, false},
      {false, false, true}, {true, true, false},  {false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "continual " << c.continual << ", replace "
                                    << c.replace << ", running " << c.captureRunning);
    ScratchFolder own;
    const std::string path = own.File("take.wav");
    WriteWholeFile(path, "the first take");
    Rig fresh;
    fresh.panel.next = {c.continual, path, 1, 500};
    fresh.panel.running = c.captureRunning;
    fresh.prompts.QueueAsk(c.replace);
    fresh.prompts.QueueConfirm(true);
    fresh.control.SavingClick();
    ASSERT_FALSE(fresh.prompts.Calls().empty());
    EXPECT_EQ(fresh.prompts.Calls()[0].kind, Kind::Ask);
    EXPECT_EQ(fresh.prompts.Calls()[0].text,
              QString::fromStdString("The file " + path +
                                     " exists already.\nReplace it with the new recording?"));
    EXPECT_EQ(fresh.control.Active(), c.replace);
    EXPECT_EQ(fresh.panel.saving, c.replace);
    if (c.replace) {
      EXPECT_NE(ReadWholeFile(path), "the first take");
      EXPECT_TRUE(fresh.panel.running);
      continue;
    }
    EXPECT_EQ(fresh.prompts.Calls().size(), 1u) << "no size question after a No";
    EXPECT_EQ(ReadWholeFile(path), "the first take");
    EXPECT_EQ(fresh.panel.running, c.captureRunning);
    fresh.ExpectIdle();
  }
}

// A FIFO would hold the program for good, a device or a folder is no recording: each is refused
// by name, before any question, and left as it was.
TEST_F(RecordingControlTest, ANameThatIsNotARegularFileIsRefused) {
  for (const bool continual : {true, false}) {
    const std::filesystem::path here = folder.Path() / (continual ? "wav" : "csv");
    std::filesystem::create_directory(here);
    for (const UnusualFile& special : MakeUnusualFiles(here, false, continual ? ".wav" : ".csv")) {
      SCOPED_TRACE(special.kind);
      const std::string before = Describe(special.path);
      Rig fresh;
      fresh.panel.next = {continual, special.path, 1, 500};
      fresh.panel.running = true;
      fresh.prompts.QueueConfirm(true);
      fresh.control.SavingClick();
      ASSERT_EQ(fresh.prompts.Calls().size(), 1u);
      EXPECT_EQ(fresh.prompts.Calls()[0].kind, Kind::Error);
      EXPECT_EQ(fresh.prompts.Calls()[0].text,
                QString::fromStdString(special.path +
                                       " is not a regular file; a recording is written only "
                                       "to a regular file."));
      fresh.ExpectIdle();
      EXPECT_TRUE(fresh.panel.running);
      EXPECT_EQ(Describe(special.path), before);
    }
  }
}

}  // namespace
