// What ALSA's playback adds to the promises that every playback device keeps: which PCMs it
// lists, what reaches the PCM, and a PCM that fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "AlsaPlayRig.h"

using namespace waveout;
namespace {

using namespace std::chrono_literals;

// Polls every 2 ms until the condition holds or the limit has passed. The condition is tested
// before the clock, so one that already holds succeeds even with a limit of zero, and a last test
// follows the final sleep.
template <typename Condition>
bool Within(std::chrono::milliseconds limit, Condition condition) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

TEST(AlsaOutput, ListsThePcmsThatPlayButNotASoundServersPlugin) {
  AlsaPlayRig rig;
  EXPECT_TRUE(rig.Index(AlsaPlayRig::PlayedName));
  EXPECT_TRUE(rig.Index(AlsaPlayRig::FailingName)) << "it opens: only playing fails";
  EXPECT_TRUE(rig.Index("default"));
  EXPECT_FALSE(rig.Index(AlsaPlayRig::CaptureOnlyName));
  EXPECT_FALSE(rig.Index(AlsaPlayRig::PulseName));
  // DeviceCount() is one past the last index: it has no name and cannot be opened.
  EXPECT_FALSE(rig.backend->DeviceName(rig.backend->DeviceCount()));
  std::unique_ptr<WaveOutDevice> device;
  EXPECT_EQ(rig.backend->Open(rig.backend->DeviceCount(), {2, 48000}, {}, device),
            WaveOutResult::BadDevice);
  EXPECT_EQ(rig.backend->Open(rig.deviceIndex, {0, 48000}, {}, device), WaveOutResult::BadFormat);
  EXPECT_FALSE(device);
}

// The PCM gets the buffers' frames in order, then silence; a plugin that takes frames at once
// is held to the clock.
TEST(AlsaOutput, WritesTheQueuedFramesInOrderAndInTime) {
  AlsaPlayRig rig;
  ASSERT_EQ(rig.Unavailable(), "");
  constexpr uint32_t rate = 48000;
  // Atomic because the device may notify from another thread while Within reads it.
  std::atomic<int> notified{0};
  std::unique_ptr<WaveOutDevice> device;
  ASSERT_EQ(rig.backend->Open(rig.deviceIndex, {2, rate}, [&] { ++notified; }, device),
            WaveOutResult::Ok);
  // Two buffers of half a second each, counting frames 1, 2, ... on A and their negatives on B.
  std::vector<int16_t> frames(2 * rate);
  for (size_t i = 0; i < rate; ++i) {
    // Values run from 1 to 30000 and start over, so they fit 16 bits and are never 0, which would
    // pass for silence. The second buffer starts at 24001, so buffers in the wrong order show.
    frames[2 * i] = static_cast<int16_t>(i % 30000 + 1);
    frames[2 * i + 1] = static_cast<int16_t>(-frames[2 * i]);
  }
  PlayBuffer first{frames.data(), rate / 2};
  // An offset in samples: rate samples are rate / 2 stereo frames, the length of the first buffer.
  PlayBuffer second{frames.data() + rate, rate / 2};
  ASSERT_EQ(device->Write(first), WaveOutResult::Ok);
  ASSERT_EQ(device->Write(second), WaveOutResult::Ok);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(device->Start(), WaveOutResult::Ok);
  ASSERT_TRUE(Within(5000ms, [&] { return notified == 2; }));
  // The device may run up to 100 ms ahead of the clock, so one second of sound takes at least 1000
  // - 100 - 20 = 880 ms, the 20 ms being slack.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1000ms - AlsaPlayRig::Ahead - 20ms);
  ASSERT_TRUE(Within(2000ms, [&] { return device->UnderrunFrames() > 0; }));
  // Closed before the file is read, so that nothing more is written to it, and before the buffers
  // it was given go out of scope.
  device.reset();

  const std::string played = ReadWholeFile(rig.PlayedPath());
  ASSERT_GE(played.size(), frames.size() * 2);
  std::vector<int16_t> samples(played.size() / 2);
  std::memcpy(samples.data(), played.data(), samples.size() * 2);
  EXPECT_TRUE(std::equal(frames.begin(), frames.end(), samples.begin()));
  for (size_t i = frames.size(); i < samples.size(); ++i) ASSERT_EQ(samples[i], 0) << i;
}

TEST(AlsaOutput, APcmThatCannotPlayFailsTheDeviceWithItsReason) {
  AlsaPlayRig rig;
  const auto index = rig.Index(AlsaPlayRig::FailingName);
  ASSERT_TRUE(index);
  std::atomic<int> notified{0};
  std::unique_ptr<WaveOutDevice> device;
  ASSERT_EQ(rig.backend->Open(*index, {2, 48000}, [&] { ++notified; }, device), WaveOutResult::Ok);
  const std::vector<int16_t> frames(2 * 48000, 1000);
  PlayBuffer buffer{frames.data(), 48000};
  ASSERT_EQ(device->Write(buffer), WaveOutResult::Ok);
  ASSERT_EQ(device->Start(), WaveOutResult::Ok);
  ASSERT_TRUE(Within(5000ms, [&] { return device->Failure().has_value(); }));
  EXPECT_FALSE(device->Failure()->empty());
  EXPECT_TRUE(Within(2000ms, [&] { return notified == 1; })) << "one notification";
  // A failed device does not start again, but Reset still works and hands the buffer back.
  EXPECT_EQ(device->Start(), WaveOutResult::Failed);
  ASSERT_EQ(device->Reset(), WaveOutResult::Ok);
  EXPECT_TRUE(buffer.Done());
}

}  // namespace
