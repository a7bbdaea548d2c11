// The promises of every wave-in device, held against each backend in turn.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "PulseServer.h"
#include "platform/wavein/alsa/AlsaBackend.h"
#include "platform/wavein/alsa/AlsaPcm.h"
#include "platform/wavein/generator/GeneratorBackend.h"
#include "platform/wavein/pulse/PulseBackend.h"
#include "tests/support/ScriptedBackend.h"
#include "tests/unit/alsa/AlsaTestConfig.h"
#include "tests/unit/alsa/FifoFeeder.h"
#include "tests/unit/wavein/DeviceBuffer.h"
#include "tests/unit/wavein/NotificationCounter.h"

using namespace wavein;
namespace {

using namespace std::chrono_literals;

constexpr uint32_t Rate = 192000;
constexpr size_t LongBuffer = Rate;  // a second: never filled while a test looks at it
constexpr size_t ShortBuffer = 256;  // filled almost at once
const WaveFormat Stereo16{1, 2, Rate, 4 * Rate, 4, 16, 0};

// The scripted device fills only when told to.
struct ScriptedRig {
  ScriptedBackend backend{{"Line In"}};
  static constexpr unsigned deviceIndex = 0;

  std::string Unavailable() const { return {}; }
  void WriteSome(WaveInDevice& device) {
    const std::vector<int16_t> frames(2 * 100, 7);
    ASSERT_EQ(static_cast<ScriptedDevice&>(device).PartialFill(frames.data(), 100), 100u);
  }
  void FillFront(WaveInDevice& device, size_t frameCount) {
    const std::vector<int16_t> frames(2 * frameCount, 7);
    ASSERT_TRUE(static_cast<ScriptedDevice&>(device).Complete(frames.data(), frameCount));
  }
};

// The generator fills by itself as time passes.
struct GeneratorRig {
  GeneratorBackend backend;
  static constexpr unsigned deviceIndex = 0;

  std::string Unavailable() const { return {}; }
  void WriteSome(WaveInDevice&) { std::this_thread::sleep_for(20ms); }
  void FillFront(WaveInDevice&, size_t) {}
};

// A private sound server's pipe source, its first device, sends what the rig writes into its
// FIFO at 44100 Hz; the rate asked for is the program's conversion of that.
struct PulseRig {
  PulseServer server;
  PulseBackend backend;
  static constexpr unsigned deviceIndex = 0;

  std::string Unavailable() const {
    return server.Missing() ? "pulseaudio is not installed: " + server.Failure() : "";
  }
  void WriteSome(WaveInDevice&) { Feed(441); }
  // 100 ms of the source fill more than a short buffer.
  void FillFront(WaveInDevice&, size_t) { Feed(4410); }

  // Frames of the source, written after the stream has had time to start and given time to
  // arrive. Fewer than a FIFO holds, so the write does not wait.
  void Feed(size_t frameCount) {
    std::this_thread::sleep_for(250ms);
    const std::vector<int16_t> frames(2 * frameCount, 7);
    const int fd = ::open(server.SourceFifo().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, frames.data(), frames.size() * 2), ssize_t(frames.size() * 2));
    ::close(fd);
    std::this_thread::sleep_for(200ms);
  }
};

// ALSA's file plugin reads the test configuration's paced feed, which a feeder fills a period at a
// time at the rate asked for, as a card does.
struct AlsaRig {
  AlsaRig() {
    DrainFifo(alsatest::FeedPath());  // of the frames an earlier feeder left
    feeder = std::make_unique<FifoFeeder>(alsatest::FeedPath(), Rate, AlsaPcm::WantedPeriodFrames);
    deviceIndex = alsatest::DeviceIndex(backend, alsatest::FeedName).value_or(~0u);
  }

  std::string Unavailable() const { return {}; }
  void WriteSome(WaveInDevice&) { std::this_thread::sleep_for(100ms); }  // a few periods
  void FillFront(WaveInDevice&, size_t) {}

  AlsaBackend backend;
  std::unique_ptr<FifoFeeder> feeder;
  unsigned deviceIndex = 0;
};

template <typename Rig>
class DevicePromises : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = rig_.Unavailable(); !why.empty()) GTEST_SKIP() << why;
  }
  void Open() {
    ASSERT_EQ(rig_.backend.Open(
                  rig_.deviceIndex, Stereo16, [this] { OnNotify(); }, device_),
              WaveInResult::Ok);
    ASSERT_NE(device_, nullptr);
  }
  void Queue(size_t count, size_t frames) {
    buffers_ = MakeDeviceBuffers(count, frames);
    for (DeviceBuffer& buffer : buffers_) {
      ASSERT_EQ(device_->Prepare(buffer.header), WaveInResult::Ok);
      ASSERT_EQ(device_->AddBuffer(buffer.header), WaveInResult::Ok);
    }
  }
  // A device that is not given time can only show a fault of order by what has been handed back
  // when a notification comes: always some first buffers, never a later one before an earlier.
  void OnNotify() {
    bool later = false;
    for (const DeviceBuffer& buffer : buffers_) {
      if (buffer.header.Done() && later) outOfOrder_ = true;
      if (!buffer.header.Done()) later = true;
    }
    counter_.Notify()();
  }

  Rig rig_;
  std::deque<DeviceBuffer> buffers_;
  NotificationCounter counter_;
  std::atomic<bool> outOfOrder_{false};
  std::unique_ptr<WaveInDevice> device_;  // last: closed before what its thread touches
};

using Rigs = testing::Types<ScriptedRig, GeneratorRig, PulseRig, AlsaRig>;
class RigNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    if (std::is_same_v<T, ScriptedRig>) return "Scripted";
    if (std::is_same_v<T, GeneratorRig>) return "Generator";
    return std::is_same_v<T, PulseRig> ? "Pulse" : "Alsa";
  }
};
TYPED_TEST_SUITE(DevicePromises, Rigs, RigNames);

TYPED_TEST(DevicePromises, HandsBuffersBackFullInQueueOrder) {
  this->Open();
  this->Queue(3, ShortBuffer);
  ASSERT_EQ(this->device_->Start(), WaveInResult::Ok);
  for (int i = 0; i < 3; ++i) this->rig_.FillFront(*this->device_, ShortBuffer);
  ASSERT_TRUE(this->counter_.WaitFor(3));

  EXPECT_FALSE(this->outOfOrder_);
  for (const DeviceBuffer& buffer : this->buffers_) {
    EXPECT_TRUE(buffer.header.Done());
    EXPECT_EQ(buffer.header.bytesRecorded, buffer.header.bufferLength);
  }
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(this->counter_.Count(), 3u) << "one notification for each buffer";
}

TYPED_TEST(DevicePromises, StopHandsBackThePartlyFilledFrontBufferOnlyWhileRunning) {
  this->Open();
  this->Queue(2, LongBuffer);
  ASSERT_EQ(this->device_->Stop(), WaveInResult::Ok);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(this->counter_.Count(), 0u) << "a stop while stopped hands back nothing";

  ASSERT_EQ(this->device_->Start(), WaveInResult::Ok);
  this->rig_.WriteSome(*this->device_);
  ASSERT_EQ(this->device_->Stop(), WaveInResult::Ok);
  ASSERT_TRUE(this->counter_.WaitFor(1));

  const CaptureBuffer& front = this->buffers_[0].header;
  EXPECT_TRUE(front.Done());
  EXPECT_GT(front.bytesRecorded, 0u);
  EXPECT_LT(front.bytesRecorded, front.bufferLength);
  EXPECT_EQ(front.bytesRecorded % 4, 0u);
  EXPECT_FALSE(this->buffers_[1].header.Done());

  ASSERT_EQ(this->device_->Stop(), WaveInResult::Ok);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(this->counter_.Count(), 1u);
  EXPECT_FALSE(this->buffers_[1].header.Done());
  EXPECT_EQ(this->device_->Unprepare(this->buffers_[1].header), WaveInResult::StillQueued);
}

TYPED_TEST(DevicePromises, ResetHandsBackEveryQueuedBuffer) {
  this->Open();
  this->Queue(3, LongBuffer);
  ASSERT_EQ(this->device_->Start(), WaveInResult::Ok);
  this->rig_.WriteSome(*this->device_);
  ASSERT_EQ(this->device_->Reset(), WaveInResult::Ok);
  ASSERT_TRUE(this->counter_.WaitFor(3));

  EXPECT_FALSE(this->outOfOrder_);
  EXPECT_GT(this->buffers_[0].header.bytesRecorded, 0u) << "the front one keeps its frames";
  for (DeviceBuffer& buffer : this->buffers_) {
    EXPECT_TRUE(buffer.header.Done());
    EXPECT_EQ(this->device_->Unprepare(buffer.header), WaveInResult::Ok);
  }
  EXPECT_EQ(this->buffers_[1].header.bytesRecorded, 0u);
  EXPECT_EQ(this->buffers_[2].header.bytesRecorded, 0u);

  ASSERT_EQ(this->device_->Reset(), WaveInResult::Ok);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(this->counter_.Count(), 3u) << "nothing more to hand back";
}

TYPED_TEST(DevicePromises, NothingIsDeliveredOnceTheDeviceIsDestroyed) {
  this->Open();
  this->Queue(2, LongBuffer);
  ASSERT_EQ(this->device_->Start(), WaveInResult::Ok);
  this->rig_.WriteSome(*this->device_);
  this->device_.reset();

  const unsigned notified = this->counter_.Count();
  const std::vector<uint8_t> memory = this->buffers_[0].memory;
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(this->counter_.Count(), notified);
  EXPECT_EQ(this->buffers_[0].memory, memory);
  EXPECT_FALSE(this->buffers_[0].header.Done());
  EXPECT_FALSE(this->buffers_[1].header.Done());
}

TYPED_TEST(DevicePromises, RefusesBuffersThatBreakTheRules) {
  this->Open();
  WaveInDevice& device = *this->device_;
  std::deque<DeviceBuffer> buffers = MakeDeviceBuffers(1, 16);
  CaptureBuffer& header = buffers[0].header;

  CaptureBuffer noMemory;
  noMemory.bufferLength = 64;
  EXPECT_EQ(device.Prepare(noMemory), WaveInResult::InvalidBuffer);
  CaptureBuffer empty;
  empty.data = buffers[0].memory.data();
  EXPECT_EQ(device.Prepare(empty), WaveInResult::InvalidBuffer);
  CaptureBuffer partFrame;
  partFrame.data = buffers[0].memory.data();
  partFrame.bufferLength = 6;
  EXPECT_EQ(device.Prepare(partFrame), WaveInResult::InvalidBuffer);
  EXPECT_EQ(device.AddBuffer(partFrame), WaveInResult::NotPrepared) << "refused means unprepared";

  EXPECT_EQ(device.AddBuffer(header), WaveInResult::NotPrepared);
  ASSERT_EQ(device.Prepare(header), WaveInResult::Ok);
  ASSERT_EQ(device.AddBuffer(header), WaveInResult::Ok);
  EXPECT_EQ(device.AddBuffer(header), WaveInResult::StillQueued);
  EXPECT_EQ(device.Unprepare(header), WaveInResult::StillQueued);

  ASSERT_EQ(device.Reset(), WaveInResult::Ok);
  ASSERT_TRUE(this->counter_.WaitFor(1));
  ASSERT_TRUE(header.Done());
  ASSERT_EQ(device.AddBuffer(header), WaveInResult::Ok) << "still prepared after it came back";
  EXPECT_FALSE(header.Done()) << "queueing clears the done flag";
  ASSERT_EQ(device.Reset(), WaveInResult::Ok);
  ASSERT_TRUE(this->counter_.WaitFor(2));
  EXPECT_EQ(this->counter_.Count(), 2u) << "queued once, handed back once";
  EXPECT_EQ(device.Unprepare(header), WaveInResult::Ok);
  EXPECT_EQ(device.AddBuffer(header), WaveInResult::NotPrepared);
}

}  // namespace
