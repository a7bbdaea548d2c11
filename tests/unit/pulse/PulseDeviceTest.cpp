#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Collector.h"
#include "FifoWriter.h"
#include "OnPulseServer.h"
#include "platform/wavein/pulse/PulseBackend.h"
#include "platform/wavein/pulse/PulseDevice.h"
#include "tests/unit/alsa/SineFit.h"

using namespace wavein;
namespace {

using namespace std::chrono_literals;

WaveFormat Stereo16(uint32_t rate) { return {1, 2, rate, 4 * rate, 4, 16, 0}; }

// Counting frames: the left sample counts up, the right one down, both wrapping.
std::vector<int16_t> Counting(size_t frameCount) {
  std::vector<int16_t> samples(2 * frameCount);
  for (size_t n = 0; n < frameCount; ++n) {
    samples[2 * n] = static_cast<int16_t>(static_cast<uint16_t>(n));
    samples[2 * n + 1] = static_cast<int16_t>(~static_cast<uint16_t>(n));
  }
  return samples;
}

// The first frame of the fed signal, after whatever silence came before it.
size_t FirstFrameAbove(const std::vector<int16_t>& samples, int level) {
  size_t frame = 0;
  while (2 * frame + 1 < samples.size() && std::abs(samples[2 * frame]) <= level &&
         std::abs(samples[2 * frame + 1]) <= level) {
    ++frame;
  }
  return frame;
}

class PulseDeviceTest : public OnPulseServer {
 protected:
  void TearDown() override {
    if (collector_) collector_->Stop();
    device_.reset();
  }

  // Opens the source of that description and starts the capture into the collector's buffers.
  void Start(const std::string& description, uint32_t rate, size_t buffers, size_t frames,
             Collector::Hold hold = {}) {
    collector_.emplace(buffers, frames, std::move(hold));
    PulseBackend backend;
    std::optional<unsigned> index;
    for (unsigned i = 0; i < backend.DeviceCount(); ++i) {
      if (backend.DeviceName(i) == description) index = i;
    }
    ASSERT_TRUE(index) << description << " is not listed";
    ASSERT_EQ(backend.Open(*index, Stereo16(rate), collector_->Notify(), device_),
              WaveInResult::Ok);
    collector_->Begin(*device_);
    ASSERT_EQ(device_->Start(), WaveInResult::Ok);
  }
  uint32_t StreamRate() const { return static_cast<const PulseDevice&>(*device_).StreamRate(); }

  // Waits until the device says it failed.
  std::optional<std::string> WaitForFailure() {
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (!device_->Failure() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(10ms);
    }
    return device_->Failure();
  }

  std::optional<Collector> collector_;
  std::unique_ptr<WaveInDevice> device_;  // last: closed before what its thread touches
};

TEST_F(PulseDeviceTest, TheFedSamplesArriveUnchangedAt44100) {
  Start(PulseServer::PipeDescription, 44100, 3, 1000);
  EXPECT_EQ(StreamRate(), 44100u) << "no conversion at the source's own rate";
  FifoWriter feed(server_.SourceFifo(), Counting(3 * 44100));

  ASSERT_TRUE(collector_->WaitForFrames(2 * 44100, 20s));
  const std::vector<int16_t> samples = collector_->Samples();
  const size_t first = FirstFrameAbove(samples, 0);
  const size_t frames = samples.size() / 2;
  ASSERT_GT(frames - first, 44100u);
  // A frame is never changed or repeated. Where the collector fell behind and the device's ring
  // ran over (counted, as designed; it happens on a busy machine, the feed running faster than
  // real time), the count jumps on both channels alike by the frames dropped, and no further.
  size_t broken = 0;
  uint64_t dropped = 0;
  for (size_t n = first + 1; n < frames; ++n) {
    const auto stepA = static_cast<uint16_t>(samples[2 * n] - samples[2 * n - 2]);
    const auto stepB = static_cast<uint16_t>(samples[2 * n - 1] - samples[2 * n + 1]);
    if (stepA == 1 && stepB == 1) continue;
    if (stepA == stepB && stepA > 1) {
      dropped += stepA - 1u;
    } else {
      ++broken;
    }
  }
  EXPECT_EQ(broken, 0u) << "frames changed or repeated among " << frames - first;
  EXPECT_LE(dropped, device_->OverrunCount())
      << "frames missing that the device did not count as lost";
}

TEST_F(PulseDeviceTest, At2000HzATonePassesAndOneAbove1000HzDoesNotFoldBack) {
  constexpr double Amplitude = 16000;
  Start(PulseServer::PipeDescription, 2000, 3, 1000);
  EXPECT_EQ(StreamRate(), 44100u) << "the program converts, not the server";
  // A: 400 Hz, which the slow time base shows; B: 1500 Hz, which would fold back to 500 Hz.
  FifoWriter feed(server_.SourceFifo(), TwoSines(400, 1500, Amplitude, 44100, 5 * 44100));

  ASSERT_TRUE(collector_->WaitForFrames(4000, 20s));
  const size_t first = FirstFrameAbove(collector_->Samples(), 1000);
  ASSERT_TRUE(collector_->WaitForFrames(first + 4000, 20s));
  std::vector<int16_t> samples = collector_->Samples();
  // The filter settles within a few hundred frames; the feed lasts 10000.
  samples = std::vector<int16_t>(samples.begin() + 2 * (first + 300),
                                 samples.begin() + 2 * (first + 3800));
  EXPECT_NEAR(SineAmplitude(samples, 2, 0, 0, 400, 2000), Amplitude, Amplitude * 0.02);
  EXPECT_LT(RmsPeak(samples, 2, 1, 0), Amplitude * 1e-3) << "more than 60 dB down";
}

TEST_F(PulseDeviceTest, ABurstySourceLosesNothingWhileTheConsumerHoldsTheBuffers) {
  // A pass of 30 ms on most buffers, and now and then the window busy for 400 ms, longer than
  // both buffers last.
  const Collector::Hold hold = [](size_t n) { return n % 10 == 9 ? 400ms : 30ms; };
  // PipeWire has no sine source of its own, and its sources deliver a period at a time: there
  // the pipe source, fed the same tone on both channels, stands in for PulseAudio's bursts.
  std::optional<FifoWriter> feed;
  if (server_.HasSine()) {
    Start(PulseServer::SineDescription, 44100, 2, 4096, hold);
  } else {
    Start(PulseServer::PipeDescription, 44100, 2, 4096, hold);
    feed.emplace(server_.SourceFifo(),
                 TwoSines(PulseServer::SineFrequency, PulseServer::SineFrequency, 16000, 44100,
                          13 * 44100));
  }
  std::this_thread::sleep_for(10s);
  ASSERT_EQ(device_->Stop(), WaveInResult::Ok);
  ASSERT_TRUE(collector_->WaitForFrames(9 * 44100, 30s)) << "less than 9 s in 10 s";
  collector_->Stop();

  // A sine obeys x[n+1] + x[n-1] = 2 cos(w) x[n]; a frame lost or repeated anywhere, at a
  // buffer's edge above all, breaks it. The fed tone starts at a true zero after the silence
  // before it, which the rule takes in.
  const std::vector<int16_t> samples = collector_->Samples();
  const double twoCos = 2 * std::cos(2 * std::numbers::pi * PulseServer::SineFrequency / 44100);
  const size_t frames = samples.size() / 2;
  size_t broken = 0, differing = 0;
  for (size_t n = std::max<size_t>(1, FirstFrameAbove(samples, 0)); n + 1 < frames; ++n) {
    const double residual = samples[2 * n + 2] + samples[2 * n - 2] - twoCos * samples[2 * n];
    if (std::abs(residual) > 4) ++broken;
    if (samples[2 * n] != samples[2 * n + 1]) ++differing;
  }
  EXPECT_EQ(broken, 0u) << "discontinuities in " << frames << " frames";
  EXPECT_EQ(differing, 0u) << "a mono source gives both channels the same";
  EXPECT_GT(*std::max_element(samples.begin(), samples.end()), 1000) << "a tone, not silence";
}

TEST_F(PulseDeviceTest, AServerThatDiesFailsTheDeviceWithItsReasonAndKeepsWhatItHad) {
  Start(PulseServer::MonitorDescription, 44100, 2, 4096);
  ASSERT_TRUE(collector_->WaitForFrames(8192, 10s));
  server_.Kill();

  EXPECT_EQ(WaitForFailure(), "Connection terminated");
  EXPECT_EQ(device_->Start(), WaveInResult::Failed);
  collector_->Stop();
  const unsigned notified = collector_->Notifications();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(collector_->Notifications(), notified) << "nothing more once failed";
  ASSERT_EQ(device_->Stop(), WaveInResult::Ok);
  EXPECT_TRUE(collector_->Front().header.Done()) << "the buffer being filled comes back";
  device_.reset();
}

// Every call returns although the server answers nothing; the test would hang if one did not.
TEST_F(PulseDeviceTest, AServerThatHangsHoldsUpNeitherTheDeviceNorANewListing) {
  Start(PulseServer::MonitorDescription, 44100, 2, 4096);
  ASSERT_TRUE(collector_->WaitForFrames(4096, 10s));
  collector_->Stop();
  server_.Pause();

  EXPECT_EQ(device_->Stop(), WaveInResult::Ok);
  EXPECT_EQ(device_->Start(), WaveInResult::Ok);
  EXPECT_EQ(device_->Reset(), WaveInResult::Ok);
  EXPECT_EQ(device_->Failure(), std::nullopt);
  device_.reset();
  PulseBackend backend;
  EXPECT_EQ(backend.DeviceCount(), 0u) << "a server that does not answer is taken as absent";
  std::unique_ptr<WaveInDevice> device;
  std::string why;
  EXPECT_EQ(PulseDevice::Open("kd_source", "Line", 2, 44100, {}, device, why),
            WaveInResult::BadDevice);
  EXPECT_EQ(why, "The sound server does not answer: restart it, or choose another input");
  server_.Resume();
}

// A pipe source passes on whatever its writer sends, as fast as it comes: 30 s of frames in a
// moment are no capture of 30 s, and a recording of them would claim a time it never took.
TEST_F(PulseDeviceTest, ASourceFarFasterThanRealTimeFailsTheDevice) {
  if (server_.IsPipeWire()) {
    GTEST_SKIP() << "PipeWire paces its pipe source by the graph's clock: it cannot run fast";
  }
  Start(PulseServer::PipeDescription, 44100, 3, 4096);
  FifoWriter feed(server_.SourceFifo(), Counting(30 * 44100));
  EXPECT_EQ(WaitForFailure(), "the device delivers samples faster than real time");
  EXPECT_EQ(device_->Start(), WaveInResult::Failed);
}

// The frames received stand still while a server hangs, so that the program can say so.
TEST_F(PulseDeviceTest, TheFramesReceivedStandStillWhileTheServerHangs) {
  Start(PulseServer::MonitorDescription, 44100, 2, 4096);
  ASSERT_TRUE(collector_->WaitForFrames(4096, 10s));
  const std::optional<uint64_t> running = device_->FramesReceived();
  ASSERT_TRUE(running);
  EXPECT_GE(*running, 4096u);
  server_.Pause();
  std::this_thread::sleep_for(300ms);
  const std::optional<uint64_t> paused = device_->FramesReceived();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(device_->FramesReceived(), paused);
  server_.Resume();
}

TEST_F(PulseDeviceTest, ASourceThatGoesAwayFailsTheDevice) {
  std::string module = server_.Pactl(
      "load-module module-null-sink sink_name=kd_gone sink_properties=device.description=Gone");
  module.erase(module.find_last_not_of(" \n") + 1);
  Start("Monitor of Gone", 44100, 2, 4096);
  ASSERT_TRUE(collector_->WaitForFrames(4096, 10s));
  server_.Pactl("unload-module " + module);

  const std::optional<std::string> failure = WaitForFailure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(*failure, "Entity killed");
  EXPECT_EQ(device_->Start(), WaveInResult::Failed);
}

}  // namespace
