/*
 * Checks the scripted capture backend: opening devices by index, filling queued buffers on demand,
 * and failing chosen calls. The fixture opens a device whose callback counts notifications, and
 * prepares and queues two buffers of four frames. A test then starts the device, calls Complete,
 * PartialFill or Stop, and reads the outcome from the buffers and the counters. Buffers must be
 * prepared before they are queued, and the device must be started before it records.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/ScriptedBackend.h"
#include "tests/unit/wavein/DeviceBuffer.h"

using namespace wavein;
namespace {

// A frame is 2 channels of 2 bytes, so the block align is 4 and the byte rate 44100 * 4 = 176400;
// the tests that need a bad format alter a copy.
const WaveFormat Stereo16{1, 2, 44100, 176400, 4, 16, 0};

class ScriptedBackendTest : public testing::Test {
 protected:
  ScriptedDevice& Open(unsigned index = 0) {
    // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function with a
    // result. The reference stays good only while device_ holds the device.
    EXPECT_EQ(backend_.Open(
                  index, Stereo16, [this] { ++notified_; }, device_),
              WaveInResult::Ok);
    return *backend_.LastDevice();
  }
  void Queue(ScriptedDevice& device) {
    for (DeviceBuffer& buffer : buffers_) {
      ASSERT_EQ(device.Prepare(buffer.header), WaveInResult::Ok);
      ASSERT_EQ(device.AddBuffer(buffer.header), WaveInResult::Ok);
    }
  }

  ScriptedBackend backend_{{"Line In", std::nullopt, "USB Audio"}};
  std::deque<DeviceBuffer> buffers_ = MakeDeviceBuffers(2, 4);
  unsigned notified_ = 0;
  // Declared last so that it is destroyed first, while the buffers it may still have queued and
  // the counter its callback increments are alive.
  std::unique_ptr<WaveInDevice> device_;
};

TEST_F(ScriptedBackendTest, ListsTheGivenNamesAndOpensByIndex) {
  EXPECT_EQ(backend_.DeviceCount(), 3u);
  EXPECT_EQ(backend_.DeviceName(0), "Line In");
  EXPECT_EQ(backend_.DeviceName(1), std::nullopt);
  EXPECT_EQ(backend_.DeviceName(2), "USB Audio");
  EXPECT_EQ(backend_.DeviceName(3), std::nullopt);
  EXPECT_EQ(backend_.LastDevice(), nullptr);

  EXPECT_EQ(backend_.Open(3, Stereo16, {}, device_), WaveInResult::BadDevice);
  WaveFormat mono8 = Stereo16;
  mono8.channels = 1;
  mono8.bitsPerSample = 8;
  mono8.blockAlign = 1;
  EXPECT_EQ(backend_.Open(0, mono8, {}, device_), WaveInResult::BadFormat);
  WaveFormat badAlign = Stereo16;
  // Two 16-bit channels need 4 bytes a frame, so a block align of 2 contradicts the other fields.
  badAlign.blockAlign = 2;
  EXPECT_EQ(backend_.Open(0, badAlign, {}, device_), WaveInResult::BadFormat);
  EXPECT_EQ(device_, nullptr);
  EXPECT_EQ(backend_.OpenCount(), 0u);

  ScriptedDevice& device = Open(2);
  EXPECT_EQ(&device, device_.get());
  EXPECT_EQ(device.Index(), 2u);
  EXPECT_EQ(device.Format(), Stereo16);
  EXPECT_FALSE(device.Started());
  EXPECT_EQ(backend_.OpenCount(), 1u);

  device_.reset();
  EXPECT_EQ(backend_.LastDevice(), nullptr) << "the observer shows the device is gone";
}

TEST_F(ScriptedBackendTest, TheLastDeviceOpenedIsObservedUntilItIsDestroyed) {
  std::unique_ptr<WaveInDevice> first;
  ASSERT_EQ(backend_.Open(0, Stereo16, {}, first), WaveInResult::Ok);
  ScriptedDevice& second = Open(2);
  EXPECT_EQ(backend_.LastDevice(), &second);
  first.reset();
  EXPECT_EQ(backend_.LastDevice(), &second) << "closing an older device changes nothing";
  device_.reset();
  EXPECT_EQ(backend_.LastDevice(), nullptr);
  // Successful opens are counted, and closing a device does not take them back.
  EXPECT_EQ(backend_.OpenCount(), 2u);
}

TEST_F(ScriptedBackendTest, CompleteFillsTheFrontBufferAndNotifiesAtOnce) {
  ScriptedDevice& device = Open();
  Queue(device);
  ASSERT_EQ(device.Queued().size(), 2u);
  EXPECT_EQ(device.Queued()[0], &buffers_[0].header);
  EXPECT_EQ(device.Queued()[1], &buffers_[1].header);

  const int16_t frames[] = {1, -1, 2, -2, 300, -300, 32767, -32768, 9, 9};
  EXPECT_FALSE(device.Complete(frames, 4)) << "a stopped device records nothing";
  EXPECT_EQ(device.PartialFill(frames, 4), 0u);
  EXPECT_EQ(notified_, 0u);

  ASSERT_EQ(device.Start(), WaveInResult::Ok);
  EXPECT_TRUE(device.Started());
  EXPECT_EQ(device.PartialFill(frames, 1), 1u);
  // One frame is already in, so of these four the first three fill the four-frame buffer and the
  // {9, 9} frame is dropped.
  ASSERT_TRUE(device.Complete(frames + 2, 4)) << "one frame more than fits is left out";
  EXPECT_EQ(notified_, 1u);
  EXPECT_EQ(backend_.NotificationCount(), 1u);
  ASSERT_TRUE(buffers_[0].header.Done());
  EXPECT_EQ(buffers_[0].FramesRecorded(), 4u);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(buffers_[0].Sample(i), frames[i]) << i;
  ASSERT_EQ(device.Queued().size(), 1u);
  EXPECT_EQ(device.Queued()[0], &buffers_[1].header);

  // Two frames complete the four-frame buffer all the same: Complete hands back a short buffer.
  ASSERT_TRUE(device.Complete(frames, 2));
  EXPECT_EQ(buffers_[1].FramesRecorded(), 2u);
  EXPECT_FALSE(device.Complete(frames, 2)) << "nothing queued";
  EXPECT_EQ(backend_.NotificationCount(), 2u);
}

TEST_F(ScriptedBackendTest, StopHandsBackWhatPartialFillWrote) {
  ScriptedDevice& device = Open();
  Queue(device);
  const int16_t frames[] = {5, 6, 7, 8};
  ASSERT_EQ(device.Start(), WaveInResult::Ok);
  ASSERT_EQ(device.PartialFill(frames, 2), 2u);
  // Only the partly filled buffer comes back, with one notification; the empty second one stays
  // queued for the next Start.
  ASSERT_EQ(device.Stop(), WaveInResult::Ok);
  EXPECT_FALSE(device.Started());
  EXPECT_EQ(notified_, 1u);
  EXPECT_EQ(buffers_[0].FramesRecorded(), 2u);
  EXPECT_EQ(buffers_[0].Sample(3), 8);

  ASSERT_EQ(device.Start(), WaveInResult::Ok);
  ASSERT_TRUE(device.Complete(frames, 1)) << "the next buffer starts empty";
  EXPECT_EQ(buffers_[1].FramesRecorded(), 1u);
}

TEST_F(ScriptedBackendTest, PlannedFailuresHitTheNthCallOrEveryCall) {
  backend_.FailCall(ScriptedCall::Open, 2, WaveInResult::BadDevice);
  std::unique_ptr<WaveInDevice> kept;
  ASSERT_EQ(backend_.Open(0, Stereo16, {}, kept), WaveInResult::Ok);
  EXPECT_EQ(backend_.Open(0, Stereo16, {}, device_), WaveInResult::BadDevice);
  EXPECT_EQ(device_, nullptr);
  EXPECT_EQ(backend_.LastDevice(), kept.get());
  ScriptedDevice& device = Open();

  // Prepare and AddBuffer count across devices: the first device's call is the first call.
  backend_.FailCall(ScriptedCall::Prepare, 2);
  ASSERT_EQ(kept->Prepare(buffers_[0].header), WaveInResult::Ok);
  EXPECT_EQ(device.Prepare(buffers_[0].header), WaveInResult::Failed);
  EXPECT_EQ(device.AddBuffer(buffers_[0].header), WaveInResult::NotPrepared)
      << "a failed call has no effect";
  ASSERT_EQ(device.Prepare(buffers_[0].header), WaveInResult::Ok);

  // The count starts when the failure is planned: AddBuffer was already called above, yet 1 means
  // the next call. The plan is then spent, and the retry succeeds.
  backend_.FailCall(ScriptedCall::AddBuffer, 1);
  EXPECT_EQ(device.AddBuffer(buffers_[0].header), WaveInResult::Failed);
  EXPECT_TRUE(device.Queued().empty());
  ASSERT_EQ(device.AddBuffer(buffers_[0].header), WaveInResult::Ok);

  // Takes the buffer off the queue, so that StillQueued below can come only from the plan.
  ASSERT_EQ(device.Reset(), WaveInResult::Ok);
  backend_.FailEveryCall(ScriptedCall::Unprepare, WaveInResult::StillQueued);
  EXPECT_EQ(device.Unprepare(buffers_[0].header), WaveInResult::StillQueued);
  EXPECT_EQ(device.Unprepare(buffers_[0].header), WaveInResult::StillQueued);
  // A count of 0 withdraws the plan, here the one that failed every call.
  backend_.FailCall(ScriptedCall::Unprepare, 0);
  EXPECT_EQ(device.Unprepare(buffers_[0].header), WaveInResult::Ok);

  backend_.FailEveryCall(ScriptedCall::Open);
  EXPECT_EQ(backend_.Open(0, Stereo16, {}, device_), WaveInResult::Failed);
  EXPECT_EQ(backend_.Open(1, Stereo16, {}, device_), WaveInResult::Failed);
  EXPECT_EQ(backend_.LastDevice(), &device) << "the open device is left as it was";
}

}  // namespace
