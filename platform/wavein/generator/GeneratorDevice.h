#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/wavein/BufferQueue.h"
#include "platform/wavein/WaveIn.h"
#include "platform/wavein/generator/SignalGenerator.h"

namespace wavein {

// The number of frames that a clock at sampleRate has produced after elapsed; exact and free of
// overflow for any run length the program can have.
uint64_t FramesElapsed(std::chrono::nanoseconds elapsed, uint32_t sampleRate);
// The time from the start at which frame number frames falls due: the inverse of FramesElapsed.
std::chrono::nanoseconds FrameTime(uint64_t frames, uint32_t sampleRate);

// The open signal generator: stereo 16-bit frames at a fixed rate, produced in real time.
// While started, its thread wakes when the front queued buffer is due to be full (and when a
// buffer is queued or the device is stopped), pushes the frames that the steady clock says
// should exist by now into the buffer queue, and hands a full buffer back with a notification.
// Stop and Reset write the frames due at that moment first, so a buffer handed back early holds
// them all. Frames falling due while no buffer is queued wait in a ring of two seconds, as a
// card's would; only frames that find no room there are lost, and then the signal runs on
// without a gap, since the generator's phase advances only with the frames kept.
// Notifications, also those for buffers that Stop and Reset hand back, come from the device's
// thread.
class GeneratorDevice : public WaveInDevice {
 public:
  GeneratorDevice(const GeneratorConfig& config, uint32_t sampleRate, BufferDoneNotify notify);
  // Stops the thread. A notification already being made is finished first; those not yet made
  // are dropped.
  ~GeneratorDevice() override;
  GeneratorDevice(const GeneratorDevice&) = delete;
  GeneratorDevice& operator=(const GeneratorDevice&) = delete;

  WaveInResult Prepare(CaptureBuffer& header) override;
  WaveInResult AddBuffer(CaptureBuffer& header) override;
  // Pacing starts from now: the time spent stopped brings no burst of frames.
  WaveInResult Start() override;
  // Writes what has fallen due up to now, then hands back the front buffer, however full.
  WaveInResult Stop() override;
  // As Stop, then hands back the rest of the queue.
  WaveInResult Reset() override;
  WaveInResult Unprepare(CaptureBuffer& header) override;
  // The frames that fell due while neither a queued buffer nor the ring had room.
  uint64_t OverrunCount() const override { return lostFrames_.load(std::memory_order_relaxed); }

 private:
  void Run();
  // Pushes the frames due by now into the queue; the caller holds mutex_.
  void Produce(std::chrono::steady_clock::time_point now);

  const uint32_t sampleRate_;
  const BufferDoneNotify notify_;
  SignalGenerator generator_;
  static constexpr size_t ChunkFrames = 4096;  // made at a time, into chunk_
  std::vector<int16_t> chunk_;

  std::mutex mutex_;
  std::condition_variable wake_;
  BufferQueue queue_;
  bool started_ = false;
  bool closing_ = false;
  std::chrono::steady_clock::time_point startTime_;
  uint64_t framesSinceStart_ = 0;  // frames due since startTime_, written or lost
  size_t pendingNotifications_ = 0;
  std::atomic<uint64_t> lostFrames_{0};

  std::thread thread_;  // last: it starts once everything above exists
};

}  // namespace wavein
