/*
 * Drives the capture engine against a scripted backend, so that completions, stops and platform
 * failures happen exactly where a test asks for them. The scripted device completes a buffer, the
 * engine's callback raises a counter, and the test itself then plays the window's part by taking
 * the done frames and recycling the buffer. A platform call that fails inside the open, the buffer
 * cycle or the close is expected as a FatalFailure. A device that does not open, or stops working,
 * is expected as a false return with a reason to read.
 */
#include "audio/CaptureEngine.h"

#include <gtest/gtest.h>

#include <vector>

#include "audio/FatalFailure.h"
#include "tests/support/ScriptedBackend.h"
#include "tests/support/ScriptedDevice.h"

namespace {

using audio::BufferBytes;
using audio::FramesPerBuffer;

class CaptureEngineTest : public ::testing::Test {
 protected:
  // The format is set here so that a test can open at once; after a close, the reopening test sets
  // it again first.
  CaptureEngineTest() : backend({"Card", "Signal generator"}), engine(backend) {
    engine.SetWaveFormat();
  }

  void Open() {
    // The callback only counts and consumes nothing, so a test can put other steps between a
    // completion and its handling, as a message queue would.
    engine.OpenViaCallBack([this] { ++notifications; });
  }
  // Valid only while a device is open: the backend's last device is null after CloseWaveIn, and
  // this dereferences it unchecked.
  ScriptedDevice& Device() { return *backend.LastDevice(); }

  // What the window does for one notification: take the done buffer, consume it, recycle.
  bool HandleNotification() {
    const int16_t* frames = engine.DoneFrames();
    // No done buffer means returning before Recycle, so a stray notification cannot move the cycle
    // on.
    if (frames == nullptr) return false;
    // The samples are copied before Recycle gives the buffer back to the device. A frame holds two
    // samples, one per channel, hence the factor 2.
    consumed.emplace_back(frames, frames + 2 * FramesPerBuffer);
    engine.Recycle();
    return true;
  }

  // Interleaved samples that count upwards, so a lost or shifted sample shows in a comparison:
  // Frames(7, 1000) gives 2000 samples, 7 to 2006.
  static std::vector<int16_t> Frames(int16_t first, size_t count) {
    std::vector<int16_t> frames(2 * count);
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = int16_t(first + int(i));
    return frames;
  }

  // Must stay declared before the engine, which is constructed with a reference to it and has to
  // be destroyed first.
  ScriptedBackend backend;
  audio::CaptureEngine engine;
  int notifications = 0;
  std::vector<std::vector<int16_t>> consumed;
};

TEST_F(CaptureEngineTest, FormatFollowsTheSampleRate) {
  for (uint16_t rate : {uint16_t(44100), uint16_t(16000), uint16_t(6000), uint16_t(2000)}) {
    engine.SetSampleRate(rate);
    engine.SetWaveFormat();
    const wavein::WaveFormat& f = engine.WaveFormat();
    EXPECT_EQ(f.formatTag, 1);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.samplesPerSec, rate);
    // Two channels of 16 bits make 4 bytes a frame, so 44100 frames a second are 176400 bytes.
    EXPECT_EQ(f.avgBytesPerSec, 4u * rate);
    EXPECT_EQ(f.blockAlign, 4);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(f.extraSize, 0);
    // The buffer size does not follow the rate, so the time to fill one does: 4096 frames last
    // about 93 ms at 44100 Hz and about 2 s at 2000 Hz.
    EXPECT_EQ(BufferBytes, 16384u);
  }
}

TEST_F(CaptureEngineTest, OpenQueuesBufferOneThenZeroAndStaysStopped) {
  engine.SetSelectedDevice(1);
  Open();
  ASSERT_EQ(Device().Index(), 1u);
  EXPECT_FALSE(Device().Started());
  EXPECT_FALSE(engine.CaptureRunning());
  ASSERT_EQ(Device().Queued().size(), 2u);
  EXPECT_EQ(engine.CurrentBuffer(), 0);
  EXPECT_TRUE(engine.Prepared(0));
  EXPECT_TRUE(engine.Prepared(1));
  // The front of the queue, the first to be handed back, is buffer 1.
  const wavein::CaptureBuffer* front = Device().Queued().front();
  engine.Start();
  const auto frames = Frames(100, FramesPerBuffer);
  ASSERT_TRUE(Device().Complete(frames.data(), FramesPerBuffer));
  EXPECT_EQ(notifications, 1);
  // Compares addresses, not contents: the engine must hand out the memory of the very buffer that
  // was at the front of the queue.
  ASSERT_EQ(engine.DoneFrames(), reinterpret_cast<const int16_t*>(front->data));
  EXPECT_EQ(engine.DoneBuffer(), 1);
}

TEST_F(CaptureEngineTest, CycleConsumesInOrderAndKeepsTwoBuffersQueued) {
  Open();
  engine.Start();
  // Five rounds take the two buffers round more than once. Each round starts 10 higher, so samples
  // left over from an earlier round would not match.
  for (int16_t round = 0; round < 5; ++round) {
    const auto frames = Frames(int16_t(round * 10), FramesPerBuffer);
    ASSERT_TRUE(Device().Complete(frames.data(), FramesPerBuffer));
    ASSERT_TRUE(HandleNotification());
    EXPECT_EQ(consumed.back(), frames);
    EXPECT_EQ(Device().Queued().size(), 2u);
  }
}

TEST_F(CaptureEngineTest, NotificationWithoutDoneFlagChangesNothing) {
  Open();
  // Kept to compare the whole queue afterwards, its order as well as its length.
  const auto queued = Device().Queued();
  const int32_t current = engine.CurrentBuffer();
  EXPECT_FALSE(HandleNotification());
  EXPECT_EQ(Device().Queued(), queued);
  EXPECT_EQ(engine.CurrentBuffer(), current);
  EXPECT_TRUE(consumed.empty());
}

TEST_F(CaptureEngineTest, StopHandsBackThePartlyFilledBufferWhichIsConsumedAndQueuedAgain) {
  Open();
  engine.Start();
  const auto part = Frames(7, 1000);
  ASSERT_EQ(Device().PartialFill(part.data(), 1000), 1000u);
  engine.Stop();
  // One notification in all: the partial fill gives none beyond the one for the buffer handed
  // back.
  EXPECT_EQ(notifications, 1);
  ASSERT_TRUE(HandleNotification());
  // Consumed as a whole buffer: the recorded part, then silence.
  ASSERT_EQ(consumed.back().size(), size_t(2 * FramesPerBuffer));
  EXPECT_TRUE(std::equal(part.begin(), part.end(), consumed.back().begin()));
  // 1000 frames are 2000 samples, so index 2000 is the first sample after the recorded part.
  EXPECT_EQ(consumed.back()[2000], 0);
  EXPECT_EQ(Device().Queued().size(), 2u);
  // Stopped: nothing more arrives, and a stray notification finds nothing done.
  EXPECT_FALSE(Device().Complete(part.data(), 1000));
  EXPECT_FALSE(HandleNotification());
  EXPECT_EQ(notifications, 1);
}

TEST_F(CaptureEngineTest, LateNotificationAfterReopenConsumesNothingEarly) {
  Open();
  engine.Start();
  engine.Stop();  // hands buffer 1 back; its notification is "in the queue"
  engine.CloseWaveIn();
  EXPECT_EQ(backend.LastDevice(), nullptr);
  engine.SetWaveFormat();
  Open();
  // Stands for the notification left over from before the close. A done state that outlived the
  // reopen would make this recycle a buffer the device still holds.
  EXPECT_FALSE(HandleNotification());
  EXPECT_EQ(Device().Queued().size(), 2u);
}

TEST_F(CaptureEngineTest, CloseLeavesNoBufferWithTheDevice) {
  Open();
  engine.Start();
  engine.Stop();
  engine.CloseWaveIn();
  EXPECT_FALSE(engine.IsOpen());
  EXPECT_EQ(backend.LastDevice(), nullptr);
}

// One row of the failure table: which platform call fails, at which count, and the texts the
// exception must carry.
struct FailureCase {
  const char* name;
  ScriptedCall call;
  // Counted from the moment FailCall is made: the cycle rows use 1 for AddBuffer although the open
  // has already queued two buffers.
  unsigned nth;
  bool whileCycling;  // fails in the buffer cycle rather than in the open
  const char* message;
  const char* logLine;
};

class CaptureEngineFailureTest : public CaptureEngineTest,
                                 public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CaptureEngineFailureTest, EachPlatformFailureIsFatalWithItsMessage) {
  const FailureCase& c = GetParam();
  if (c.whileCycling) {
    Open();
    engine.Start();
    const auto frames = Frames(1, FramesPerBuffer);
    ASSERT_TRUE(Device().Complete(frames.data(), FramesPerBuffer));
  }
  // Armed only after the cycle cases have opened and completed a buffer; armed earlier, a Prepare
  // failure would strike in the open instead.
  backend.FailCall(c.call, c.nth);
  try {
    if (c.whileCycling) {
      HandleNotification();
    } else {
      Open();
    }
    FAIL() << "no fatal failure";
  } catch (const audio::FatalFailure& failure) {
    EXPECT_EQ(failure.Message(), c.message);
    EXPECT_EQ(failure.LogLine, c.logLine);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CaptureEngineFailureTest,
    ::testing::Values(
        FailureCase{"Prepare", ScriptedCall::Prepare, 1, false,
                    "Problem with WaveInPrepareHdr! Application will terminate.", ""},
        FailureCase{"FirstQueue", ScriptedCall::AddBuffer, 1, false,
                    "The 1st WaveInAddBuffer NOT successful! Application will termiante.", ""},
        FailureCase{"SecondQueue", ScriptedCall::AddBuffer, 2, false,
                    "The 2nd WaveInAddBuffer NOT successful! Application will terminate.", ""},
        FailureCase{"CycleUnprepare", ScriptedCall::Unprepare, 1, true,
                    "Problem with WaveInUnprepareHdr(3). Application will terminate.",
                    "Problem with WaveInUnprepareHdr(3), program terminated."},
        FailureCase{"CycleQueue", ScriptedCall::AddBuffer, 1, true,
                    "Problem with WaveInAddBuffer(4). Application will terminate.",
                    "Problem with WaveInAddBuffer(4), program terminated."},
        FailureCase{"CyclePrepare", ScriptedCall::Prepare, 1, true,
                    "Problem with WaveInPrepareHdr! Application will terminate.", ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CaptureEngineTest, FailedFinalUnprepareIsFatal) {
  Open();
  // Armed after the open, so the first unprepare it meets is the one in CloseWaveIn.
  backend.FailCall(ScriptedCall::Unprepare, 1);
  try {
    engine.CloseWaveIn();
    FAIL() << "no fatal failure";
  } catch (const audio::FatalFailure& failure) {
    EXPECT_EQ(failure.Message(),
              "Problem with final WaveInUnprepareHdr! Application will terminate.");
  }
}

}  // namespace

namespace {

// A device that went away is no platform failure: the engine stays closed, says why, and opens
// the device again once it is back.
TEST_F(CaptureEngineTest, ADeviceThatDoesNotOpenLeavesTheEngineClosedWithTheReason) {
  // Only the first open fails, which lets the second one below succeed on the same backend.
  backend.FailCall(ScriptedCall::Open, 1, wavein::WaveInResult::BadDevice);
  EXPECT_FALSE(engine.OpenViaCallBack({}));
  EXPECT_FALSE(engine.IsOpen());
  EXPECT_EQ(engine.DoneFrames(), nullptr);
  EXPECT_FALSE(engine.Start());
  EXPECT_EQ(engine.DeviceFailure(),
            "The input device does not open (no such device): choose another input");
  EXPECT_TRUE(engine.OpenViaCallBack({}));
  // A successful open clears the reason kept from the failed one.
  EXPECT_EQ(engine.DeviceFailure(), std::nullopt);
  EXPECT_EQ(Device().Queued().size(), 2u);
}

// The frames the device receives stand still while the source delivers nothing: how long is
// measured from the first look after Start, and only while capture runs.
TEST_F(CaptureEngineTest, SilentForMeasuresTheTimeSinceTheSourceLastDelivered) {
  using std::chrono::seconds;
  // SilentFor is given the time, so the test steps through seconds without waiting.
  const auto t0 = std::chrono::steady_clock::time_point{} + seconds(100);
  Open();
  EXPECT_EQ(engine.SilentFor(t0), std::nullopt) << "stopped";
  ASSERT_TRUE(engine.Start());
  EXPECT_EQ(engine.SilentFor(t0), seconds(0));
  EXPECT_EQ(engine.SilentFor(t0 + seconds(2)), seconds(2));
  const auto frames = Frames(1, 100);
  // 100 frames complete no buffer, yet they count as a delivery: silence is measured by frames
  // received, not by notifications.
  Device().PartialFill(frames.data(), 100);
  EXPECT_EQ(engine.SilentFor(t0 + seconds(3)), seconds(0));
  EXPECT_EQ(engine.SilentFor(t0 + seconds(4)), seconds(1));
  engine.Stop();
  ASSERT_TRUE(engine.Start());
  // The last delivery was seen at t0 + 3 s, so without a new beginning at Start this would be 6 s.
  EXPECT_EQ(engine.SilentFor(t0 + seconds(9)), seconds(0)) << "anew from the start";
  Device().Fail("unplugged");
  EXPECT_EQ(engine.SilentFor(t0 + seconds(10)), std::nullopt) << "a failure is said otherwise";
}

TEST_F(CaptureEngineTest, ADeviceThatStoppedWorkingDoesNotStartAgain) {
  Open();
  EXPECT_TRUE(engine.Start());
  engine.Stop();
  Device().Fail("unplugged");
  // The failure comes while capture is stopped, so it is the next Start that has to refuse, by
  // returning false and not by throwing.
  EXPECT_FALSE(engine.Start());
  EXPECT_FALSE(engine.CaptureRunning());
  EXPECT_EQ(engine.DeviceFailure(), "unplugged");
}

}  // namespace
