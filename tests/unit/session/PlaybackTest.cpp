// The generator's output kept fed: what the renderer makes reaches the device in order and
// without a gap, and a device that fails closes with its reason.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <algorithm>
#include <thread>

#include "platform/waveout/null/NullOutput.h"
#include "session/Playback.h"
#include "tests/support/ScriptedOutput.h"

using namespace session;
namespace {

using namespace std::chrono_literals;

// The UI thread's queue of notifications, as the window's event loop would run them.
class Posted {
 public:
  waveout::BufferDoneNotify Notify() {
    return [this] {
      std::lock_guard lock(mutex_);
      ++pending_;
      changed_.notify_all();
    };
  }
  // Runs handler for each notification that arrives within the time.
  template <typename Handler>
  void RunFor(std::chrono::milliseconds time, Handler handler) {
    const auto end = std::chrono::steady_clock::now() + time;
    std::unique_lock lock(mutex_);
    while (changed_.wait_until(lock, end, [this] { return pending_ > 0; })) {
      --pending_;
      lock.unlock();
      handler();
      lock.lock();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int pending_ = 0;
};

// Renders a count that runs on from frame to frame, in both channels.
Playback::Renderer Counting(int16_t& next) {
  return [&next](std::span<int16_t> frames) {
    for (std::size_t i = 0; i < frames.size(); i += 2) frames[i] = frames[i + 1] = next++;
  };
}

TEST(Playback, WhatTheRendererMakesIsPlayedInOrderWithoutAGap) {
  ScriptedOutputBackend backend;
  int16_t next = 0;
  int pending = 0;
  Playback playback([&pending] { ++pending; });
  ASSERT_FALSE(playback.Open(backend, 0, {2, 48000}, Counting(next)));
  playback.Start();
  // Half a second and more is queued at once.
  EXPECT_GE(next, 24000);
  std::vector<int16_t> played;
  for (int round = 0; round < 50; ++round) {
    const std::vector<int16_t> frames = backend.Opened()->Play(1000);
    played.insert(played.end(), frames.begin(), frames.end());
    for (; pending > 0; --pending) playback.BufferDone();
  }
  ASSERT_EQ(played.size(), 2u * 50000);
  for (std::size_t i = 0; i < played.size(); i += 2) {
    ASSERT_EQ(played[i], int16_t(i / 2)) << i / 2;
  }
  EXPECT_EQ(playback.UnderrunFrames(), 0u);
}

TEST(Playback, ADeviceThatFailsIsClosedWithItsReason) {
  ScriptedOutputBackend backend;
  int16_t next = 0;
  int pending = 0;
  Playback playback([&pending] { ++pending; });
  ASSERT_FALSE(playback.Open(backend, 0, {2, 48000}, Counting(next)));
  playback.Start();
  backend.Opened()->Fail("the sink went away");
  for (; pending > 0; --pending) playback.BufferDone();
  EXPECT_FALSE(playback.IsOpen());
  EXPECT_EQ(playback.Failure(), "the sink went away");
  // A fresh open starts clean.
  ASSERT_FALSE(playback.Open(backend, 0, {2, 48000}, Counting(next)));
  EXPECT_FALSE(playback.Failure());
}

TEST(Playback, KeepsARealTimeOutputFedWithoutUnderrun) {
  waveout::NullOutputBackend backend;
  Posted posted;
  int64_t rendered = 0;
  Playback playback(posted.Notify());
  ASSERT_FALSE(playback.Open(backend, 0, {2, 48000}, [&rendered](std::span<int16_t> frames) {
    std::fill(frames.begin(), frames.end(), int16_t{100});
    rendered += int64_t(frames.size() / 2);
  }));
  playback.Start();
  posted.RunFor(700ms, [&] { playback.BufferDone(); });
  EXPECT_EQ(playback.UnderrunFrames(), 0u);
  // 0.7 s played and the half second and more queued ahead: each buffer played was made again.
  EXPECT_GT(rendered, 40000);
  playback.Close();
  EXPECT_FALSE(playback.IsOpen());
}

}  // namespace
