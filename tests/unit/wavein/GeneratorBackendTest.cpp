/*
 * Tests the signal generator as a capture device that runs by the clock: the formats it opens, the
 * pace and continuity of its samples, its stop and restart, and its destruction. The streaming
 * tests open a device, prepare and queue buffers, start it, and wait for its notification before
 * they read a buffer. Expected samples come from a separate SignalGenerator filled in one run, so
 * a gap, a repeat or a restart of the signal shows as a mismatch. The last two tests check the
 * conversions between frames and time against each other, with no device open.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/wavein/generator/GeneratorBackend.h"
#include "platform/wavein/generator/GeneratorDevice.h"
#include "tests/unit/wavein/DeviceBuffer.h"
#include "tests/unit/wavein/NotificationCounter.h"

using namespace wavein;
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Both byte counts follow from the 4-byte stereo frame, so a changed rate leaves the format
// consistent.
WaveFormat Stereo16(uint32_t rate) { return {1, 2, rate, 4 * rate, 4, 16, 0}; }

TEST(GeneratorBackend, ListsOneDevice) {
  GeneratorBackend backend;
  EXPECT_EQ(backend.DeviceCount(), 1u);
  EXPECT_EQ(backend.DeviceName(0), "Signal generator");
  EXPECT_EQ(backend.DeviceName(1), std::nullopt);
}

TEST(GeneratorBackend, OpensStereo16BitPcmFrom1000To192000Hz) {
  // Starts from a format that is accepted and spoils one property, so that a refusal can be traced
  // to it.
  auto with = [](auto change) {
    WaveFormat format = Stereo16(44100);
    change(format);
    return format;
  };
  const std::pair<WaveFormat, WaveInResult> cases[] = {
      {Stereo16(1000), WaveInResult::Ok},
      {Stereo16(192000), WaveInResult::Ok},
      {Stereo16(2000), WaveInResult::Ok},
      {Stereo16(999), WaveInResult::BadFormat},
      {Stereo16(192001), WaveInResult::BadFormat},
      {with([](WaveFormat& f) { f.formatTag = 3; }), WaveInResult::BadFormat},
      {with([](WaveFormat& f) {
         // The frame size shrinks along with the channel count; left at 4, the format could be
         // refused for the mismatch instead of for being mono.
         f.channels = 1;
         f.blockAlign = 2;
       }),
       WaveInResult::BadFormat},
      {with([](WaveFormat& f) { f.bitsPerSample = 8; }), WaveInResult::BadFormat},
      {with([](WaveFormat& f) { f.blockAlign = 2; }), WaveInResult::BadFormat},
  };
  GeneratorBackend backend;
  for (const auto& [format, expected] : cases) {
    SCOPED_TRACE(testing::Message() << format.samplesPerSec << " Hz, tag " << format.formatTag
                                    << ", " << format.channels << " ch, " << format.bitsPerSample
                                    << " bits, align " << format.blockAlign);
    // A new pointer for each case, so that a device left from an accepted format cannot pass for
    // one opened by a refused format.
    std::unique_ptr<WaveInDevice> device;
    EXPECT_EQ(backend.Open(0, format, {}, device), expected);
    EXPECT_EQ(device != nullptr, expected == WaveInResult::Ok);
  }
  std::unique_ptr<WaveInDevice> device;
  EXPECT_EQ(backend.Open(1, Stereo16(44100), {}, device), WaveInResult::BadDevice);
  EXPECT_EQ(device, nullptr);
}

TEST(GeneratorBackend, BuffersArriveInRealTimeCarryingTheSignalWithoutABreak) {
  const GeneratorConfig config;
  constexpr size_t Frames = 4096;
  GeneratorBackend backend(config);
  NotificationCounter counter;
  std::unique_ptr<WaveInDevice> device;
  ASSERT_EQ(backend.Open(0, Stereo16(44100), counter.Notify(), device), WaveInResult::Ok);
  std::deque<DeviceBuffer> buffers = MakeDeviceBuffers(2, Frames);
  for (DeviceBuffer& buffer : buffers) {
    ASSERT_EQ(device->Prepare(buffer.header), WaveInResult::Ok);
    ASSERT_EQ(device->AddBuffer(buffer.header), WaveInResult::Ok);
  }

  // Read before the start, so the measured time is never shorter than the device's own running
  // time and the lower bound below holds.
  const auto started = Clock::now();
  ASSERT_EQ(device->Start(), WaveInResult::Ok);
  ASSERT_TRUE(counter.WaitFor(1));
  // 4096 frames at 44100 Hz last 92879 whole microseconds. Only the lower bound is checked, since
  // a busy machine may deliver late.
  EXPECT_GE(Clock::now() - started, std::chrono::microseconds(Frames * 1'000'000 / 44100))
      << "no faster than the sample rate";
  ASSERT_TRUE(counter.WaitFor(2));

  // Two buffers of 4096 stereo frames: 16384 samples.
  std::vector<int16_t> expected(2 * 2 * Frames);
  SignalGenerator(config, 44100).Fill(expected.data(), 2 * Frames);
  for (size_t b = 0; b < 2; ++b) {
    ASSERT_TRUE(buffers[b].header.Done());
    ASSERT_EQ(buffers[b].FramesRecorded(), Frames);
    for (size_t i = 0; i < 2 * Frames; ++i) {
      // The second buffer must go on where the first ended: its sample 0 is compared with
      // expected[8192], the left sample of frame 4096.
      ASSERT_EQ(buffers[b].Sample(i), expected[2 * Frames * b + i])
          << "buffer " << b << " sample " << i;
    }
  }
}

// The program's cycle: each buffer handed back is queued again behind the other. Once the queue
// has run dry, the frames falling due wait, and a buffer queued then takes them at once; the
// signal runs through all of it without a lost or repeated frame.
TEST(GeneratorBackend, BuffersQueuedAgainAndAfterARunDryCarryTheSignalOn) {
  constexpr size_t Frames = 441;  // 10 ms
  constexpr unsigned Cycled = 6;
  GeneratorBackend backend;
  NotificationCounter counter;
  std::unique_ptr<WaveInDevice> device;
  ASSERT_EQ(backend.Open(0, Stereo16(44100), counter.Notify(), device), WaveInResult::Ok);
  std::deque<DeviceBuffer> buffers = MakeDeviceBuffers(2, Frames);
  for (DeviceBuffer& buffer : buffers) {
    ASSERT_EQ(device->Prepare(buffer.header), WaveInResult::Ok);
    ASSERT_EQ(device->AddBuffer(buffer.header), WaveInResult::Ok);
  }
  std::vector<int16_t> received;
  // Counts hand-backs from 1: the 1st and 3rd are buffer 0, the 2nd and 4th buffer 1. The samples
  // are copied out here because the buffer is filled again once it is queued.
  const auto take = [&](unsigned handedBack) {
    DeviceBuffer& buffer = buffers[(handedBack - 1) % 2];
    ASSERT_TRUE(counter.WaitFor(handedBack));
    ASSERT_TRUE(buffer.header.Done());
    ASSERT_EQ(buffer.FramesRecorded(), Frames);
    for (size_t i = 0; i < 2 * Frames; ++i) received.push_back(buffer.Sample(i));
  };
  ASSERT_EQ(device->Start(), WaveInResult::Ok);
  for (unsigned handedBack = 1; handedBack <= Cycled; ++handedBack) {
    take(handedBack);
    ASSERT_EQ(device->AddBuffer(buffers[(handedBack - 1) % 2].header), WaveInResult::Ok);
  }
  // Hand-backs 7 and 8 are the buffers queued in the last two rounds. Neither is queued again,
  // which runs the queue dry.
  take(Cycled + 1);
  take(Cycled + 2);
  std::this_thread::sleep_for(30ms);  // three buffers' worth fall due with nothing queued
  // Cycled % 2 is buffer 0, the same one that take(9) reads, as (9 - 1) % 2 is 0.
  ASSERT_EQ(device->AddBuffer(buffers[Cycled % 2].header), WaveInResult::Ok);
  take(Cycled + 3);

  // Nine buffers of 441 frames, 3969 frames in all, compared with one unbroken run of the signal.
  std::vector<int16_t> expected(received.size());
  SignalGenerator(GeneratorConfig{}, 44100).Fill(expected.data(), received.size() / 2);
  EXPECT_EQ(received, expected);
}

// The frames handed back by a stop are those due since the start, so a time spent stopped would
// show as frames beyond what the running time allows.
TEST(GeneratorBackend, StartAfterAStopResumesFromNow) {
  constexpr uint32_t Rate = 192000;
  GeneratorBackend backend;
  NotificationCounter counter;
  std::unique_ptr<WaveInDevice> device;
  ASSERT_EQ(backend.Open(0, Stereo16(Rate), counter.Notify(), device), WaveInResult::Ok);
  // Two seconds long each, so neither fills during the test and each notification comes from a
  // stop: the first hands back buffer 0, the second buffer 1.
  std::deque<DeviceBuffer> buffers = MakeDeviceBuffers(2, 2 * Rate);
  for (DeviceBuffer& buffer : buffers) {
    ASSERT_EQ(device->Prepare(buffer.header), WaveInResult::Ok);
    ASSERT_EQ(device->AddBuffer(buffer.header), WaveInResult::Ok);
  }
  ASSERT_EQ(device->Start(), WaveInResult::Ok);
  ASSERT_EQ(device->Stop(), WaveInResult::Ok);
  std::this_thread::sleep_for(300ms);

  // The clock is read before the start and again after the stop, so the span covers all the time
  // the device ran.
  const auto before = Clock::now();
  ASSERT_EQ(device->Start(), WaveInResult::Ok);
  std::this_thread::sleep_for(10ms);
  ASSERT_EQ(device->Stop(), WaveInResult::Ok);
  const auto running = Clock::now() - before;
  ASSERT_TRUE(counter.WaitFor(2));

  // One frame is added for rounding. The 10 ms of running make about 1920 frames, while the 300 ms
  // stopped would add 57600, far more than the limit lets through.
  const auto allowed = FramesElapsed(running, Rate) + 1;
  EXPECT_GT(buffers[1].FramesRecorded(), 0u);
  EXPECT_LE(buffers[1].FramesRecorded(), allowed);
}

TEST(GeneratorBackend, DestructionWaitsForANotificationInProgress) {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool finished = false;
  GeneratorBackend backend;
  std::unique_ptr<WaveInDevice> device;
  // The lock is let go before the sleep, so the test can see that the notification has begun and
  // destroy the device while it is still running.
  const auto notify = [&] {
    {
      std::lock_guard lock(mutex);
      entered = true;
    }
    changed.notify_all();
    std::this_thread::sleep_for(100ms);
    std::lock_guard lock(mutex);
    finished = true;
  };
  ASSERT_EQ(backend.Open(0, Stereo16(192000), notify, device), WaveInResult::Ok);
  // 64 frames at 192000 Hz are due after a third of a millisecond, and a single buffer means a
  // single notification.
  std::deque<DeviceBuffer> buffers = MakeDeviceBuffers(1, 64);
  ASSERT_EQ(device->Prepare(buffers[0].header), WaveInResult::Ok);
  ASSERT_EQ(device->AddBuffer(buffers[0].header), WaveInResult::Ok);
  ASSERT_EQ(device->Start(), WaveInResult::Ok);
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return entered; }));
  }
  // The lock above must be released by now: the notification needs it to finish, and the
  // destruction waits for the notification, so holding it here would block both for good.
  device.reset();
  std::lock_guard lock(mutex);
  // Checked without waiting, so it holds only if the destruction did not return before the
  // notification ended.
  EXPECT_TRUE(finished);
}

TEST(FramesElapsed, CountsWholeFramesWithoutOverflow) {
  using std::chrono::nanoseconds;
  EXPECT_EQ(FramesElapsed(nanoseconds(0), 44100), 0u);
  // 22675 ns times 44100 is 999967500, below the 1000000000 that make one frame; 22676 ns gives
  // 1000011600.
  EXPECT_EQ(FramesElapsed(nanoseconds(22675), 44100), 0u);  // just short of one frame
  EXPECT_EQ(FramesElapsed(nanoseconds(22676), 44100), 1u);
  EXPECT_EQ(FramesElapsed(std::chrono::milliseconds(1500), 2000), 3000u);
  // 366 days in nanoseconds times 192000 is about 6e21, past the 1.8e19 that 64 bits hold, so a
  // plain multiplication before the division would overflow.
  const auto year = std::chrono::hours(24 * 366);
  EXPECT_EQ(FramesElapsed(year, 192000), uint64_t{192000} * 3600 * 24 * 366);
}

// The generator sleeps until FrameTime: at that moment the frame must be due, not a moment later.
TEST(FrameTime, IsTheFirstMomentAFrameIsDue) {
  using std::chrono::nanoseconds;
  // The rates include some whose frame time is a whole number of nanoseconds (500000 at 2000 Hz)
  // and some where it is not (166666.67 at 6000 Hz, which must round up to 166667).
  for (const uint32_t rate : {2000u, 6000u, 16000u, 44100u, 192000u}) {
    for (const uint64_t frames : {uint64_t{1}, uint64_t{4096}, uint64_t{44101},
                                  uint64_t{192000} * 3600 * 24 * 366}) {
      SCOPED_TRACE(std::to_string(rate) + " Hz, frame " + std::to_string(frames));
      const nanoseconds due = FrameTime(frames, rate);
      EXPECT_EQ(FramesElapsed(due, rate), frames);
      // One nanosecond earlier the frame must not be due yet. Rounding down would fail the check
      // above, and rounding up too far would fail this one.
      EXPECT_EQ(FramesElapsed(due - nanoseconds(1), rate), frames - 1);
    }
  }
}

}  // namespace
