// The output that stops working while it plays: the sound server killed under the generator's
// playback and under a sweep. Either takes the failing-device path: the reason kept, the device
// closed, and the sweep's figures so far kept.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "PulseServer.h"
#include "measure/StepResponse.h"
#include "platform/wavein/pulse/PulseBackend.h"
#include "platform/waveout/pulse/PulseOutput.h"
#include "session/Playback.h"
#include "session/ResponseSweep.h"
#include "tests/unit/pulse/Collector.h"

namespace {

using namespace std::chrono_literals;

// Both tests play, capture and analyse at this one rate, so the sweep's tones come back at the
// frequencies they were sent.
constexpr uint32_t Rate = 44100;

// Gives the index of the first device with exactly this name, or nothing when the backend lists
// none, so a test can assert on it before it opens anything.
template <typename Backend>
std::optional<unsigned> Named(Backend& backend, const std::string& name) {
  for (unsigned i = 0; i < backend.DeviceCount(); ++i) {
    if (backend.DeviceName(i) == name) return i;
  }
  return std::nullopt;
}

// The notifications of the device's thread, handed to the owner on the test's thread as the
// window's event loop does.
struct Notifications {
  // Counted up on the device's thread and emptied on the test's thread, hence atomic.
  std::atomic<int> pending{0};
  // The callback keeps a pointer to this object, so each test declares it before the playback or
  // sweep that is given it, and it is destroyed after them.
  waveout::BufferDoneNotify Notify() {
    return [this] { ++pending; };
  }
  template <typename Handler>
  void Deliver(Handler handler) {
    // The exchange reads and clears the count in one step, so a notification that comes while the
    // handlers run waits for the next call. With 3 pending the handler runs three times; a fourth
    // arriving meanwhile is delivered next time.
    for (int n = pending.exchange(0); n > 0; --n) handler();
  }
};

TEST(OutputFailure, TheGeneratorsPlaybackFailsWhenTheServerDies) {
  PulseServer server;
  if (server.Missing()) GTEST_SKIP() << "no sound server is installed: " << server.Failure();
  ASSERT_TRUE(server.Running()) << server.Failure();
  waveout::PulseOutputBackend outputs;
  const std::optional<unsigned> sink = Named(outputs, "Kalvinta Output");
  ASSERT_TRUE(sink);
  Notifications notifications;
  session::Playback playback(notifications.Notify());
  ASSERT_EQ(playback.Open(outputs, *sink, {2, Rate},
                          [](std::span<int16_t> frames) { std::fill(frames.begin(), frames.end(), 1000); }),
            std::nullopt);
  playback.Start();
  // Playing: buffers come back and are queued again.
  const auto playing = std::chrono::steady_clock::now() + 5s;
  int handed = 0;
  // The loop ends at ten hand-backs or after five seconds, so a server that takes nothing fails
  // the assertion below and does not hang the test.
  while (handed < 10 && std::chrono::steady_clock::now() < playing) {
    notifications.Deliver([&] {
      playback.BufferDone();
      ++handed;
    });
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_GE(handed, 10) << "the server took nothing";

  server.Kill();
  const auto failing = std::chrono::steady_clock::now() + 5s;
  // Notifications must still be delivered after the kill, because BufferDone is called from this
  // thread alone. The deadline bounds the wait for the playback to close itself.
  while (playback.IsOpen() && std::chrono::steady_clock::now() < failing) {
    notifications.Deliver([&] { playback.BufferDone(); });
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_FALSE(playback.IsOpen());
  ASSERT_TRUE(playback.Failure());
  EXPECT_FALSE(playback.Failure()->empty());
}

TEST(OutputFailure, ASweepKeepsItsFiguresWhenTheServerDies) {
  PulseServer server;
  if (server.Missing()) GTEST_SKIP() << "no sound server is installed: " << server.Failure();
  ASSERT_TRUE(server.Running()) << server.Failure();
  waveout::PulseOutputBackend outputs;
  wavein::PulseBackend inputs;
  const std::optional<unsigned> sink = Named(outputs, "Kalvinta Output");
  const std::optional<unsigned> monitor = Named(inputs, PulseServer::MonitorDescription);
  ASSERT_TRUE(sink && monitor);

  Collector collector(8, 4096);
  std::unique_ptr<wavein::WaveInDevice> capture;
  // The format is 16-bit PCM in two channels: 4 bytes a frame, so 4 * 44100 = 176400 bytes a
  // second.
  ASSERT_EQ(inputs.Open(*monitor, {1, 2, Rate, 4 * Rate, 4, 16, 0}, collector.Notify(), capture),
            wavein::WaveInResult::Ok);
  collector.Begin(*capture);
  ASSERT_EQ(capture->Start(), wavein::WaveInResult::Ok);

  Notifications notifications;
  session::ResponseSweep sweep(notifications.Notify());
  // Ten points a decade over the three decades from 20 Hz to 20 kHz make 31 steps of 0.2 s, about
  // 6.2 s in all. Three finished points therefore leave most of the sweep still to play when the
  // server is killed.
  ASSERT_EQ(sweep.Start(outputs, *sink, {20, 20000, 10, 0.2}, -10, Rate), std::nullopt);
  std::size_t fed = 0;  // samples of the capture given to the sweep
  const auto step = [&] {
    notifications.Deliver([&] { sweep.OutputBufferDone(); });
    const std::vector<int16_t> captured = collector.Samples();
    // Samples() gives the whole capture each time, so only the part past fed is new. If 8192
    // samples were fed and 12288 are there now, the sweep gets the last 4096.
    sweep.Captured(std::span(captured).subspan(fed), Rate);
    fed = captured.size();
    std::this_thread::sleep_for(10ms);
  };
  const auto measuring = std::chrono::steady_clock::now() + 20s;
  while (sweep.Running() && sweep.Points().size() < 3 &&
         std::chrono::steady_clock::now() < measuring) {
    step();
  }
  ASSERT_TRUE(sweep.Running()) << sweep.Failure();
  ASSERT_GE(sweep.Points().size(), 3u);
  // Copied before the kill, so that the points kept after the failure have something independent
  // to be compared with.
  const std::vector<measure::ResponsePoint> before = sweep.Points();
  const std::size_t recorded = sweep.Recording().size();

  server.Kill();
  const auto failing = std::chrono::steady_clock::now() + 5s;
  while (sweep.Running() && std::chrono::steady_clock::now() < failing) step();
  EXPECT_EQ(sweep.Status(), session::ResponseSweep::State::Failed);
  EXPECT_NE(sweep.Failure().find("The output stopped working"), std::string::npos)
      << sweep.Failure();
  // This has to be an assertion that ends the test, as the loop below indexes the sweep's points
  // up to the old count.
  ASSERT_GE(sweep.Points().size(), before.size()) << "the figures so far are kept";
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(sweep.Points()[i].FrequencyHz, before[i].FrequencyHz);
    ASSERT_TRUE(sweep.Points()[i].GainDb);
    // The capture is the monitor of the very sink that the sweep plays to, with nothing in between
    // to change the level, so the gain should be 0 dB.
    EXPECT_NEAR(*sweep.Points()[i].GainDb, 0, 0.05);
  }
  EXPECT_GE(sweep.Recording().size(), recorded);
  collector.Stop();
  capture.reset();
}

}  // namespace
