#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

#include "platform/wavein/alsa/AlsaBackend.h"
#include "platform/wavein/alsa/AlsaDevice.h"
#include "tests/unit/alsa/AlsaTestConfig.h"
#include "tests/unit/alsa/FifoFeeder.h"
#include "tests/unit/alsa/SineFit.h"
#include "tests/unit/wavein/DeviceBuffer.h"
#include "tests/unit/wavein/NotificationCounter.h"

using namespace wavein;
namespace {

using namespace alsatest;
using namespace std::chrono_literals;

constexpr size_t Period = AlsaPcm::WantedPeriodFrames;
constexpr size_t ProgramBuffer = 4096;  // the frames of one buffer of the program
constexpr uint32_t FeedRate = 192000;  // a period every 21 ms

WaveFormat Stereo16(uint32_t rate) { return {1, 2, rate, 4 * rate, 4, 16, 0}; }

std::vector<int16_t> Samples(const DeviceBuffer& buffer) {
  std::vector<int16_t> samples(2 * buffer.FramesRecorded());
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = buffer.Sample(i);
  return samples;
}

// Whether the buffer holds counting frames without a gap: first, first + 1, ...
bool Consecutive(const DeviceBuffer& buffer) {
  if (buffer.FramesRecorded() == 0) return true;
  const auto first = static_cast<uint16_t>(buffer.Sample(0));
  for (size_t i = 0; i < buffer.FramesRecorded(); ++i) {
    if (buffer.Sample(2 * i) != CountingSample(first + i, 0) ||
        buffer.Sample(2 * i + 1) != CountingSample(first + i, 1)) {
      return false;
    }
  }
  return true;
}

class AlsaDeviceTest : public testing::Test {
 protected:
  void Open(const char* name, uint32_t rate) {
    const auto index = DeviceIndex(backend_, name);
    ASSERT_TRUE(index) << name;
    ASSERT_EQ(backend_.Open(*index, Stereo16(rate), counter_.Notify(), device_), WaveInResult::Ok);
  }
  void Queue(std::initializer_list<size_t> frames) {
    for (const size_t count : frames) {
      DeviceBuffer& buffer = buffers_.emplace_back(count);
      ASSERT_EQ(device_->Prepare(buffer.header), WaveInResult::Ok);
      ASSERT_EQ(device_->AddBuffer(buffer.header), WaveInResult::Ok);
    }
  }
  uint32_t DeviceRate() const { return static_cast<const AlsaDevice&>(*device_).DeviceRate(); }

  AlsaBackend backend_;
  std::deque<DeviceBuffer> buffers_;
  NotificationCounter counter_;
  std::unique_ptr<WaveInDevice> device_;  // last: closed before what its thread touches
};

TEST_F(AlsaDeviceTest, DeliversTheSamplesUnchangedInBuffersOfAnySize) {
  Open(CountingName, 44100);
  EXPECT_EQ(DeviceRate(), 44100u);
  // Smaller and larger than a period: the periods are split between buffers.
  Queue({3000, 5000, Period, 1, 7});
  ASSERT_EQ(device_->Start(), WaveInResult::Ok);
  ASSERT_TRUE(counter_.WaitFor(5));

  std::vector<int16_t> received;
  for (const DeviceBuffer& buffer : buffers_) {
    EXPECT_TRUE(buffer.header.Done());
    EXPECT_EQ(buffer.header.bytesRecorded, buffer.header.bufferLength);
    const auto samples = Samples(buffer);
    received.insert(received.end(), samples.begin(), samples.end());
  }
  std::vector<int16_t> expected;
  for (size_t i = 0; i < received.size(); ++i) expected.push_back(CountingSample(i / 2, i % 2));
  EXPECT_EQ(received, expected) << "every frame, in order, from the first";
}

TEST_F(AlsaDeviceTest, BringsADeviceWithoutTheRateDownToItThroughTheAntiAliasFilter) {
  enum class High { Stopped, Kept, AtNyquist };
  struct Case {
    const char* device;
    uint32_t rate;
    uint32_t deviceRate;
    High high;  // the 3 kHz tone
  };
  const Case cases[] = {
      {Only44100Name, 2000, 44100, High::Stopped},   {Only48000Name, 2000, 48000, High::Stopped},
      {Only44100Name, 6000, 44100, High::AtNyquist}, {Only48000Name, 6000, 48000, High::AtNyquist},
      {Only44100Name, 16000, 44100, High::Kept},     {Only48000Name, 16000, 48000, High::Kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.device << " at " << c.rate << " Hz");
    device_.reset();
    buffers_.clear();
    const unsigned before = counter_.Count();
    Open(c.device, c.rate);
    EXPECT_EQ(DeviceRate(), c.deviceRate);
    Queue({ProgramBuffer});
    ASSERT_EQ(device_->Start(), WaveInResult::Ok);
    ASSERT_TRUE(counter_.WaitFor(before + 1));

    const std::vector<int16_t> frames = Samples(buffers_[0]);
    ASSERT_EQ(frames.size(), 2 * ProgramBuffer);
    const size_t settled = ProgramBuffer / 10;  // past the filter's start from silence
    const double low = SineAmplitude(frames, 2, 0, settled, LowTone, c.rate);
    EXPECT_NEAR(low / ToneAmplitude, 1.0, 0.01) << "50 Hz within 1 %, at the rate asked for";
    if (c.high == High::Stopped) {
      EXPECT_LT(RmsPeak(frames, 2, 1, settled) / ToneAmplitude, 0.01) << "40 dB down at least";
    } else if (c.high == High::Kept) {
      EXPECT_NEAR(SineAmplitude(frames, 2, 1, settled, HighTone, c.rate) / ToneAmplitude, 1.0,
                  0.01);
    }
  }
}

// The paced feed runs as a card does, so the device is seen part way through a buffer.
class AlsaFeedTest : public AlsaDeviceTest {
 protected:
  void SetUp() override {
    DrainFifo(FeedPath());  // of the frames an earlier feeder left
    feeder_ = std::make_unique<FifoFeeder>(FeedPath(), FeedRate, Period);
    Open(FeedName, FeedRate);
  }
  // Closed while the feed still runs, as a card runs on.
  void TearDown() override { device_.reset(); }

  std::unique_ptr<FifoFeeder> feeder_;
};

TEST_F(AlsaFeedTest, StopHandsBackThePartlyFilledBufferAndStartGoesOn) {
  Queue({FeedRate, Period});  // a second, then a period
  ASSERT_EQ(device_->Start(), WaveInResult::Ok);
  std::this_thread::sleep_for(200ms);
  ASSERT_EQ(device_->Stop(), WaveInResult::Ok);
  ASSERT_TRUE(counter_.WaitFor(1));

  const CaptureBuffer& front = buffers_[0].header;
  EXPECT_TRUE(front.Done());
  EXPECT_GT(front.bytesRecorded, 0u);
  EXPECT_LT(front.bytesRecorded, front.bufferLength);
  EXPECT_EQ(front.bytesRecorded % (4 * Period), 0u) << "whole periods, as read";
  EXPECT_TRUE(Consecutive(buffers_[0]));
  EXPECT_FALSE(buffers_[1].header.Done());

  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(counter_.Count(), 1u) << "nothing while stopped, though the feed goes on";
  EXPECT_FALSE(buffers_[1].header.Done());

  ASSERT_EQ(device_->Start(), WaveInResult::Ok);
  ASSERT_TRUE(counter_.WaitFor(2));
  EXPECT_EQ(buffers_[1].header.bytesRecorded, buffers_[1].header.bufferLength);
  EXPECT_TRUE(Consecutive(buffers_[1]));
}

TEST_F(AlsaDeviceTest, AFailingDeviceSaysWhyAndKeepsWhatItRecorded) {
  Open(FailingName, 44100);
  Queue({CountingFrames});
  ASSERT_EQ(device_->Start(), WaveInResult::Ok);
  ASSERT_TRUE(counter_.WaitFor(1));

  EXPECT_EQ(device_->Failure(), "Input/output error");
  const DeviceBuffer& buffer = buffers_[0];
  EXPECT_FALSE(buffer.header.Done()) << "the failure hands nothing back by itself";
  EXPECT_EQ(device_->Start(), WaveInResult::Failed);
  EXPECT_EQ(device_->OverrunCount(), 0u);

  ASSERT_EQ(device_->Stop(), WaveInResult::Ok);
  ASSERT_TRUE(counter_.WaitFor(2));
  EXPECT_TRUE(buffer.header.Done());
  EXPECT_GT(buffer.FramesRecorded(), 0u);
  EXPECT_LT(buffer.FramesRecorded(), CountingFrames);
  EXPECT_TRUE(Consecutive(buffer));
  EXPECT_EQ(buffer.Sample(0), 0) << "from the first frame on";
}

// A source that sends about a second at a time, as a sound server does, read by a consumer
// that holds each buffer a while, as the window does: ten seconds arrive unbroken.
TEST_F(AlsaDeviceTest, ABurstySourceLosesNothingWhileTheConsumerHoldsTheBuffers) {
  constexpr uint32_t Rate = 44100;
  constexpr size_t Burst = 11;  // periods of 4096 frames: 1.02 s
  DrainFifo(FeedPath());
  auto feeder = std::make_unique<FifoFeeder>(FeedPath(), Rate, Period, Burst);
  Open(FeedName, Rate);
  Queue({ProgramBuffer, ProgramBuffer});
  ASSERT_EQ(device_->Start(), WaveInResult::Ok);

  std::vector<int16_t> received;
  const size_t wanted = 10 * Rate / ProgramBuffer + 1;
  for (unsigned taken = 0; taken < wanted; ++taken) {
    ASSERT_TRUE(counter_.WaitFor(taken + 1)) << "buffer " << taken;
    DeviceBuffer& buffer = buffers_[taken % 2];
    ASSERT_TRUE(buffer.header.Done());
    ASSERT_EQ(buffer.FramesRecorded(), ProgramBuffer);
    const std::vector<int16_t> samples = Samples(buffer);
    received.insert(received.end(), samples.begin(), samples.end());
    std::this_thread::sleep_for(20ms);  // the pass
    ASSERT_EQ(device_->AddBuffer(buffer.header), WaveInResult::Ok);
  }
  EXPECT_EQ(device_->OverrunCount(), 0u);
  EXPECT_EQ(device_->Failure(), std::nullopt);
  device_.reset();
  feeder.reset();
  DrainFifo(FeedPath());

  // Every buffer boundary included: frame n + 1 follows frame n.
  DeviceBuffer all(received.size() / 2);
  for (size_t i = 0; i < received.size(); ++i) {
    std::memcpy(all.memory.data() + 2 * i, &received[i], 2);
  }
  all.header.bytesRecorded = static_cast<uint32_t>(all.memory.size());
  EXPECT_TRUE(Consecutive(all));
}

TEST_F(AlsaDeviceTest, ADeviceDeliveringFarFasterThanItsRateFails) {
  const std::string fifo = StalePath();
  DrainFifo(fifo);
  auto feeder = std::make_unique<FifoFeeder>(fifo, 44100, Period);
  Open(StaleName, 44100);
  ReleaseWriter(fifo);
  Queue({ProgramBuffer, ProgramBuffer});
  ASSERT_EQ(device_->Start(), WaveInResult::Ok);
  ASSERT_TRUE(counter_.WaitFor(1)) << "real time first: a buffer in 93 ms";
  EXPECT_EQ(device_->Failure(), std::nullopt);

  // With its writer gone the FIFO is at its end, and the file plugin returns periods at once.
  feeder.reset();
  ASSERT_TRUE(counter_.WaitFor(3, 10s)) << "the second buffer, then the failure";
  EXPECT_EQ(device_->Failure(), "the device delivers samples faster than real time");
  EXPECT_EQ(device_->Start(), WaveInResult::Failed);
  HoldWriter(fifo);
}

// The file plugin reads its FIFO inside ALSA with a blocking read: with a writer that never
// writes, the device's thread is held there for good.
TEST_F(AlsaDeviceTest, ClosingADeviceWhoseThreadIsHeldInsideAlsaReturnsAndNothingFollows) {
  Open(SilentName, 44100);
  Queue({ProgramBuffer});
  ASSERT_EQ(device_->Start(), WaveInResult::Ok);
  std::this_thread::sleep_for(100ms);
  device_.reset();  // returns after the bounded wait

  const std::vector<uint8_t> memory = buffers_[0].memory;
  // Let the held thread go on: it reads this period, then sees that it is closed.
  const int writer = open(SilentPath().c_str(), O_RDWR | O_CLOEXEC);
  const std::vector<uint8_t> period(4 * Period, 0x55);
  ASSERT_EQ(write(writer, period.data(), period.size()), static_cast<ssize_t>(period.size()));
  std::this_thread::sleep_for(200ms);
  close(writer);
  EXPECT_EQ(counter_.Count(), 0u);
  EXPECT_FALSE(buffers_[0].header.Done());
  EXPECT_EQ(buffers_[0].memory, memory) << "nothing written into the buffer once closed";
}

}  // namespace
