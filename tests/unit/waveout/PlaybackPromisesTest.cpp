// The promises of every playback device, held against each backend in turn.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "AlsaPlayRig.h"
#include "PulseServer.h"
#include "platform/waveout/null/NullOutput.h"
#include "platform/waveout/pulse/PulseOutput.h"

using namespace waveout;
namespace {

using namespace std::chrono_literals;

constexpr uint32_t Rate = 48000;

struct NullRig {
  NullOutputBackend backend;
  unsigned deviceIndex = 0;
  // How far ahead of the clock the device takes frames.
  static constexpr auto Ahead = 0ms;
  std::string Unavailable() { return {}; }
};

// A private sound server's null sink, which plays in real time into nothing.
struct PulseRig {
  PulseServer server;
  PulseOutputBackend backend;
  unsigned deviceIndex = Find();
  static constexpr auto Ahead = PulseOutputDevice::ServerAhead;

  std::string Unavailable() {
    if (server.Missing()) return "no sound server is installed: " + server.Failure();
    return deviceIndex < backend.DeviceCount() ? "" : "the null sink is not listed";
  }
  unsigned Find() {
    for (unsigned i = 0; i < backend.DeviceCount(); ++i) {
      if (backend.DeviceName(i) == "Kalvinta Output") return i;
    }
    return backend.DeviceCount();
  }
};

template <typename Rig>
class PlaybackPromises : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = rig.Unavailable(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(Backend().Open(rig.deviceIndex, {2, Rate}, [this] { ++notified; }, device),
              WaveOutResult::Ok);
  }

  WaveOutBackend& Backend() {
    if constexpr (requires { *rig.backend; }) {
      return *rig.backend;
    } else {
      return rig.backend;
    }
  }

  // Waits, a bounded time, until the condition holds.
  template <typename Condition>
  bool Within(std::chrono::milliseconds limit, Condition condition) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  Rig rig;
  std::atomic<int> notified{0};
  std::unique_ptr<WaveOutDevice> device;
};

using Rigs = ::testing::Types<NullRig, PulseRig, AlsaPlayRig>;
TYPED_TEST_SUITE(PlaybackPromises, Rigs);

TYPED_TEST(PlaybackPromises, PlaysBuffersInOrderAndInTime) {
  // Three buffers of 100 ms each.
  const std::vector<int16_t> frames(2 * 4800, 1000);
  PlayBuffer buffers[3];
  for (PlayBuffer& buffer : buffers) {
    buffer.Frames = frames.data();
    buffer.FrameCount = 4800;
    ASSERT_EQ(this->device->Write(buffer), WaveOutResult::Ok);
  }
  EXPECT_EQ(this->device->Write(buffers[0]), WaveOutResult::StillQueued);
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(buffers[0].Done()) << "played before Start";
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(this->device->Start(), WaveOutResult::Ok);
  // A sound server's null sink may sleep out its idle period of two seconds before it starts.
  ASSERT_TRUE(this->Within(5000ms, [&] { return buffers[0].Done(); }));
  EXPECT_FALSE(buffers[2].Done()) << "the last of three handed back with the first";
  ASSERT_TRUE(this->Within(2000ms, [&] { return this->notified == 3; }));
  for (const PlayBuffer& buffer : buffers) EXPECT_TRUE(buffer.Done());
  // 300 ms of frames take that long to play, less what the device holds ahead.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms - TypeParam::Ahead - 20ms);
  // Once the queue has run dry, the device plays silence and counts it.
  ASSERT_TRUE(this->Within(2000ms, [&] { return this->device->UnderrunFrames() > 0; }));
}

TYPED_TEST(PlaybackPromises, StopPausesAndResetHandsEverythingBack) {
  const std::vector<int16_t> frames(2 * 48000, 1000);  // a second each
  PlayBuffer first{frames.data(), 48000};
  PlayBuffer second{frames.data(), 48000};
  ASSERT_EQ(this->device->Write(first), WaveOutResult::Ok);
  ASSERT_EQ(this->device->Write(second), WaveOutResult::Ok);
  ASSERT_EQ(this->device->Start(), WaveOutResult::Ok);
  std::this_thread::sleep_for(50ms);
  ASSERT_EQ(this->device->Stop(), WaveOutResult::Ok);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(this->notified, 0);
  EXPECT_FALSE(first.Done());
  const uint64_t underrun = this->device->UnderrunFrames();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(this->device->UnderrunFrames(), underrun) << "a paused device counts no underrun";

  ASSERT_EQ(this->device->Reset(), WaveOutResult::Ok);
  EXPECT_TRUE(first.Done() && second.Done());
  EXPECT_TRUE(this->Within(2000ms, [&] { return this->notified == 2; }));
}

TYPED_TEST(PlaybackPromises, NothingIsNotifiedAfterTheClose) {
  const std::vector<int16_t> frames(2 * 480, 1000);
  PlayBuffer buffer{frames.data(), 480};
  ASSERT_EQ(this->device->Write(buffer), WaveOutResult::Ok);
  ASSERT_EQ(this->device->Start(), WaveOutResult::Ok);
  this->device.reset();
  const int seen = this->notified;
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(this->notified, seen);
}

}  // namespace
