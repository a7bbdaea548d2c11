/*
 * Runs a CaptureSession against a scripted input device, scripted mixers, scripted prompts and a
 * panel without widgets. The fixture opens the device named in the settings and leaves the capture
 * stopped. A test then starts it, has the device complete or fail a buffer, and calls BufferDone
 * itself, because the panel merely counts the notification that would bring that call about. What
 * the session did is read back from the panel, the prompts, the device's queue and the mixer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/CaptureConstants.h"
#include "session/CaptureSession.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedBackend.h"
#include "tests/support/ScriptedMixer.h"
#include "tests/support/ScriptedPrompts.h"

namespace {

using session::CaptureSession;
using session::MeasuredBuffer;
using session::SessionView;

// The list of devices as a plain vector.
class ListBox : public audio::DeviceBox {
 public:
  // Only the entries go; the selected device stays as it was until Select names another.
  void Clear() override { entries.clear(); }
  void Add(const std::string& name, unsigned device) override { entries.push_back({name, device}); }
  void Select(unsigned device) override { selected = device; }
  std::optional<unsigned> Selected() const override { return selected; }

  std::vector<std::pair<std::string, unsigned>> entries;
  std::optional<unsigned> selected;
};

// The test's mixers lent to the session, so that the test still reads them once it has ended.
class LentMixers : public mixer::MixerBackend {
 public:
  // Keeps a reference, so the lent backend must outlive the session that owns this wrapper.
  explicit LentMixers(mixer::MixerBackend& mixers) : mixers_(mixers) {}
  unsigned MixerCount() override { return mixers_.MixerCount(); }
  mixer::MixerDevice* Mixer(unsigned index) override { return mixers_.Mixer(index); }

 private:
  mixer::MixerBackend& mixers_;
};

// A panel without widgets: it keeps what the session shows and answers with plain values. Its
// toggle is the Start/Stop button's, as the window's is.
class PlainPanel : public SessionView, public record::RecordingPanel {
 public:
  void Log(const std::string& line, bool) override { log.push_back(line); }
  // Counts instead of calling back, which leaves each test to decide when the buffer is taken.
  void PostBufferDone() override { ++posted; }
  void PostListingAnswered() override { ++listingsAnswered; }
  void LetMessagesRun() override {}
  void ShowCaptureRunning(bool running) override { shownRunning = running; }
  measure::PanelSnapshot TakeSnapshot() const override { return snapshot; }
  scope::TraceControls TakeTraceControls() const override { return {}; }
  canvas::Canvas& Picture() override { return picture; }
  void ShowPass(const measure::AnalysisResult& result, bool pictureChanged) override {
    passes.push_back(result);
    // The bool adds 0 or 1, so this counts only the passes that changed the picture, while passes
    // grows with each one.
    pictureChanges += pictureChanged;
  }
  // Sets the flag in the same snapshot that TakeSnapshot returns, so the next pass finds the
  // picture held.
  void HoldPicture() override { snapshot.Hold = true; }

  bool CaptureRunning() const override { return session->CaptureRunning(); }
  // Chooses by the session's own state, not by shownRunning, so it stays right when the capture
  // was started or stopped by another path.
  void ToggleCapture() override {
    if (session->CaptureRunning()) {
      session->StopCapture();
    } else {
      session->StartCapture();
    }
  }
  // Read from the engine at the moment of asking, so the layout follows a change of sample rate.
  record::WavLayout CaptureLayout() const override {
    const wavein::WaveFormat& format = session->Engine().WaveFormat();
    return {format.samplesPerSec, format.channels, format.bitsPerSample};
  }
  uint64_t LostFrames() const override { return session->Engine().OverrunCount(); }
  uint32_t DeliveryMarginMs() const override { return 0; }
  bool Ended() const override { return false; }
  // Runs the step at once, within the call, as there is no queue here to put it off to.
  void AfterThisPass(std::function<void()> step) override { step(); }
  record::RecordingDefinition NextRecording() const override { return definition; }
  void LockRecordType(bool) override {}
  void ShowSaving(bool recording) override { saving = recording; }
  void ShowStatus(const std::string&) override {}
  void SetTimeBaseEnabled(bool) override {}
  record::Readouts ReadReadouts() const override { return {"1", "2"}; }
  void StartTimer(uint32_t) override {}
  void StopTimer() override {}

  // Set by the fixture once the session exists. The methods above use it without a check, so
  // nothing may call them while the session is still being constructed.
  CaptureSession* session = nullptr;
  std::vector<std::string> log;
  int posted = 0;
  std::atomic<int> listingsAnswered{0};  // posted from a listing's thread
  // Empty until the session first reports a state, which keeps "never told" apart from "told it is
  // stopped".
  std::optional<bool> shownRunning;
  measure::PanelSnapshot snapshot;
  canvas::Canvas picture;
  std::vector<measure::AnalysisResult> passes;
  int pictureChanges = 0;
  record::RecordingDefinition definition;
  bool saving = false;
};

class CaptureSessionTest : public testing::Test {
 protected:
  // The order counts: the settings are filled in before the session is built from them, the panel
  // gets its pointer before a device is selected, and opening comes last because it needs the
  // selection.
  void SetUp() override {
    settings.DeviceName = "Signal generator";
    settings.LineInName = "Line In";
    panel.snapshot.A.SwitchDown = true;
    panel.snapshot.B.SwitchDown = true;
    auto devices = std::make_unique<ScriptedBackend>(
        std::vector<std::optional<std::string>>{"Card", "Signal generator"});
    // Taken before ownership moves into the session below, since the unique_ptr is empty
    // afterwards.
    backend = devices.get();
    // A decoy: its connection also begins with "Line In", so turning up a line on the wrong mixer
    // would be possible, and the test of the opened device looks at the right one.
    mixerBackend.Add("Card", {{"Master"}, {"Line In Jack"}});
    mixers = &mixerBackend.Add("Signal generator", {{"Wave"}, {"Line In", "CD"}});
    // The panel is passed twice because it plays two parts, the session's view and the recording's
    // panel.
    session = std::make_unique<CaptureSession>(panel, panel, prompts, settings, '.');
    panel.session = session.get();
    session->SelectInputDevice(std::move(devices), std::make_unique<LentMixers>(mixerBackend), box);
    session->OpenDevice();
  }

  // Asked of the backend on each call and not kept, because a reopen makes another device the last
  // one.
  ScriptedDevice& Device() { return *backend->LastDevice(); }
  // The device's front buffer filled with a constant and handed back.
  void Complete(int16_t value = 100) {
    // Two samples to a frame, left and right interleaved. A failed ASSERT in this helper ends only
    // the helper; the test that called it runs on.
    const std::vector<int16_t> frames(2 * audio::FramesPerBuffer, value);
    ASSERT_TRUE(Device().Complete(frames.data(), audio::FramesPerBuffer));
  }

  ScratchFolder scratch;
  settings::Settings settings;
  PlainPanel panel;
  ListBox box;
  ScriptedPrompts prompts;
  ScriptedBackend* backend = nullptr;
  ScriptedMixerBackend mixerBackend;
  ScriptedMixer* mixers = nullptr;
  // Declared last and so destroyed first, while the panel, the prompts, the settings and the
  // mixers it was given still exist.
  std::unique_ptr<CaptureSession> session;
};

TEST_F(CaptureSessionTest, OpensTheNamedDeviceStoppedWithItsLineTurnedUp) {
  EXPECT_EQ(session->Engine().SelectedDevice(), 1u);
  EXPECT_EQ(box.selected, 1u);
  ASSERT_EQ(box.entries.size(), 2u);
  EXPECT_TRUE(session->Engine().IsOpen());
  EXPECT_FALSE(session->CaptureRunning());
  // Both buffers are already queued although the capture has not been started.
  EXPECT_EQ(Device().Queued().size(), 2u);
  EXPECT_EQ(mixers->Volume(mixer::Recording, 0).Left, mixer::FullVolume);
  EXPECT_TRUE(prompts.Calls().empty());
}

// BufferDone returns true when it took a buffer and false when none was waiting. The queue is back
// at two afterwards, which shows that the buffer was given to the device again.
TEST_F(CaptureSessionTest, AWholeBufferGoesThroughThePassAndIsHandedBack) {
  session->StartCapture();
  EXPECT_EQ(panel.shownRunning, true);
  Complete();
  EXPECT_EQ(panel.posted, 1);  // the device's notification reaches the view
  ASSERT_TRUE(session->BufferDone());
  EXPECT_EQ(session->BuffersConsumed(), 1);
  ASSERT_EQ(panel.passes.size(), 1u);
  EXPECT_FALSE(panel.passes[0].A.Display.empty());
  EXPECT_EQ(panel.pictureChanges, 1);
  EXPECT_EQ(Device().Queued().size(), 2u);

  // A notification with no buffer done takes nothing.
  EXPECT_FALSE(session->BufferDone());
  EXPECT_EQ(session->BuffersConsumed(), 1);

  // Held, the pass measures all the same and leaves the picture.
  panel.snapshot.Hold = true;
  Complete();
  ASSERT_TRUE(session->BufferDone());
  EXPECT_EQ(panel.passes.size(), 2u);
  EXPECT_EQ(panel.pictureChanges, 1);
}

// The 200 samples are 100 frames, less than a buffer. The stop hands the part back, and BufferDone
// still takes and counts it, but no pass runs on it.
TEST_F(CaptureSessionTest, APartBufferHandedBackByAStopIsConsumedButNotMeasured) {
  session->StartCapture();
  const std::vector<int16_t> part(200, 9);
  ASSERT_EQ(Device().PartialFill(part.data(), 100), 100u);
  session->StopCapture();
  EXPECT_EQ(panel.shownRunning, false);
  ASSERT_TRUE(session->BufferDone());
  EXPECT_EQ(session->BuffersConsumed(), 1);
  EXPECT_TRUE(panel.passes.empty());
}

// A feed returns true to ask for the picture to be held. The first always declines and the second
// asks only at a sample of 7, so the buffer of 100 leaves Hold off and the buffer of 7 sets it:
// one feed's wish is enough.
TEST_F(CaptureSessionTest, EveryFeedReadsTheMeasuredBufferAndMayHoldThePicture) {
  std::vector<uint32_t> rates;
  std::vector<int16_t> firstSamples;
  session->AddFeed([&](const MeasuredBuffer& buffer) {
    rates.push_back(buffer.SampleRate);
    firstSamples.push_back(buffer.Frames[0]);
    return false;
  });
  session->AddFeed([](const MeasuredBuffer& buffer) { return buffer.Frames[0] == 7; });
  session->StartCapture();
  Complete(100);
  session->BufferDone();
  EXPECT_FALSE(panel.snapshot.Hold);
  Complete(7);
  session->BufferDone();
  EXPECT_TRUE(panel.snapshot.Hold);
  EXPECT_EQ(rates, (std::vector<uint32_t>{audio::StartSampleRate, audio::StartSampleRate}));
  EXPECT_EQ(firstSamples, (std::vector<int16_t>{100, 7}));
}

// The failure is acted on in BufferDone: the capture stops, one prompt appears and the same reason
// is logged. The second BufferDone adds no prompt.
TEST_F(CaptureSessionTest, ADeviceThatStopsWorkingStopsTheCaptureAndIsReportedOnce) {
  session->StartCapture();
  const std::vector<int16_t> part(200, 9);
  Device().PartialFill(part.data(), 100);
  Device().Fail("No such device");
  session->BufferDone();
  EXPECT_FALSE(session->CaptureRunning());
  EXPECT_EQ(panel.shownRunning, false);  // through the panel's own toggle
  ASSERT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(prompts.Calls()[0].kind, ScriptedPrompts::Kind::Error);
  EXPECT_EQ(prompts.Calls()[0].text,
            "The input device stopped working: No such device\n"
            "Press Start to try it again, or choose another input.");
  EXPECT_EQ(panel.log.back(), "The input device stopped working: No such device");
  session->BufferDone();
  EXPECT_EQ(prompts.Calls().size(), 1u);

  // Start looks for it anew: listed again and open, it captures again.
  const unsigned opens = backend->OpenCount();
  EXPECT_TRUE(session->StartCapture());
  EXPECT_EQ(backend->RefreshCount(), 1u);
  EXPECT_EQ(backend->OpenCount(), opens + 1);
  EXPECT_EQ(panel.shownRunning, true);
  // Still the one prompt from the failure: a restart that succeeds says nothing.
  EXPECT_EQ(prompts.Calls().size(), 1u);
}

// Gone for good (its sound server stopped, its card unplugged): said, and the program goes on.
TEST_F(CaptureSessionTest, ADeviceThatIsNotListedAnyMoreIsSaidOnStartAndOnANewRate) {
  session->StartCapture();
  Device().Fail("Connection terminated");
  session->BufferDone();
  // Must be set before StartCapture, as that is where the list is refreshed and the missing device
  // noticed.
  backend->ListAtNextRefresh({"Card"});
  EXPECT_FALSE(session->StartCapture());
  EXPECT_EQ(panel.shownRunning, false);
  ASSERT_EQ(prompts.Calls().size(), 2u);
  EXPECT_THAT(prompts.Calls()[1].text.toStdString(),
              ::testing::HasSubstr("is not there any more: plug it in again, or choose another "
                                   "input"));
  EXPECT_FALSE(session->Engine().IsOpen());
  // A new rate also needs the device, so it reports the loss again: the third prompt after the
  // failure and the refused start. The engine stays closed.
  session->ChangeSampleRate(2000);
  EXPECT_EQ(prompts.Calls().size(), 3u);
  EXPECT_FALSE(session->Engine().IsOpen());
  EXPECT_FALSE(session->CaptureRunning());
}

// Reopening keeps the state of the capture: started again if it ran, otherwise left stopped but
// with both buffers queued.
TEST_F(CaptureSessionTest, ANewSampleRateReopensTheDeviceAsRunningAsItWas) {
  session->StartCapture();
  const unsigned opens = backend->OpenCount();
  session->ChangeSampleRate(6000);
  EXPECT_EQ(backend->OpenCount(), opens + 1);
  EXPECT_EQ(Device().Format().samplesPerSec, 6000u);
  EXPECT_TRUE(Device().Started());
  EXPECT_EQ(session->SampleRate(), 6000);

  session->StopCapture();
  session->ChangeSampleRate(2000);
  EXPECT_FALSE(Device().Started());
  EXPECT_EQ(Device().Queued().size(), 2u);
}

TEST_F(CaptureSessionTest, ARecordingTakesEveryBufferAndEndsWithTheSession) {
  panel.definition.FileName = (scratch.Path() / "take.wav").string();
  // Far longer than the audio delivered below, so the take is closed by End and not by reaching
  // its length.
  panel.definition.CaptureSeconds = 60;
  // Queued ahead of the click, because the question is asked while the click is being handled.
  prompts.QueueConfirm(true);          // to the size of the file planned
  session->Recording().SavingClick();  // starts the capture too
  ASSERT_TRUE(panel.saving);
  ASSERT_TRUE(session->CaptureRunning());
  Complete();
  session->BufferDone();
  const std::vector<int16_t> part(200, 9);
  Device().PartialFill(part.data(), 100);
  session->StopCapture();
  // Takes the part buffer that the stop handed back. It is not measured, but its frames still
  // belong in the file.
  session->BufferDone();
  session->End();
  EXPECT_FALSE(panel.saving);
  // The 44 bytes of a plain WAV header, one whole buffer, and the part of 100 frames at 4 bytes
  // each (two channels of 16 bits), 400 bytes. End comes first so that the file is complete when
  // its size is read.
  EXPECT_EQ(std::filesystem::file_size(panel.definition.FileName),
            44u + audio::BufferBytes + 100u * 4u);
}

TEST_F(CaptureSessionTest, TheLinesTurnedUpGoBackWhenTheSessionEnds) {
  // Without this check the test would also pass if the line had never been turned up, since its
  // volume starts at 0.
  ASSERT_EQ(mixers->Volume(mixer::Recording, 0).Left, mixer::FullVolume);
  // Destroying the session is what restores the volume. The mixer can still be read afterwards
  // because the session only had it on loan.
  session.reset();
  EXPECT_EQ(mixers->Volume(mixer::Recording, 0).Left, 0);
}

}  // namespace
