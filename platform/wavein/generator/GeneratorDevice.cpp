#include "platform/wavein/generator/GeneratorDevice.h"

#include <algorithm>
#include <utility>

namespace wavein {

uint64_t FramesElapsed(std::chrono::nanoseconds elapsed, uint32_t sampleRate) {
  using namespace std::chrono;
  const auto wholeSeconds = duration_cast<seconds>(elapsed);
  const auto rest = duration_cast<nanoseconds>(elapsed - wholeSeconds);
  return static_cast<uint64_t>(wholeSeconds.count()) * sampleRate +
         static_cast<uint64_t>(rest.count()) * sampleRate / 1'000'000'000u;
}

std::chrono::nanoseconds FrameTime(uint64_t frames, uint32_t sampleRate) {
  using namespace std::chrono;
  // Rounded up, so that at this time the frame is due.
  const uint64_t restNanoseconds = ((frames % sampleRate) * 1'000'000'000u + sampleRate - 1) /
                                   sampleRate;
  return seconds(frames / sampleRate) + nanoseconds(restNanoseconds);
}

GeneratorDevice::GeneratorDevice(const GeneratorConfig& config, uint32_t sampleRate,
                                 BufferDoneNotify notify)
    : sampleRate_(sampleRate),
      notify_(std::move(notify)),
      generator_(config, sampleRate),
      chunk_(2 * ChunkFrames),
      queue_(2, size_t{RingSeconds} * sampleRate),
      thread_([this] { Run(); }) {}

GeneratorDevice::~GeneratorDevice() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

WaveInResult GeneratorDevice::Prepare(CaptureBuffer& header) {
  std::lock_guard lock(mutex_);
  return queue_.Prepare(header);
}

WaveInResult GeneratorDevice::AddBuffer(CaptureBuffer& header) {
  WaveInResult result;
  bool wasEmpty;
  {
    std::lock_guard lock(mutex_);
    wasEmpty = queue_.Empty();
    result = queue_.Add(header);
  }
  // A thread waiting for a buffer to fill has one now. Behind a queued buffer it changes
  // nothing: the thread sleeps until the front one is full, and no frames wait in the ring
  // while a buffer is queued.
  if (wasEmpty) wake_.notify_all();
  return result;
}

WaveInResult GeneratorDevice::Start() {
  {
    std::lock_guard lock(mutex_);
    if (started_) return WaveInResult::Ok;
    started_ = true;
    startTime_ = std::chrono::steady_clock::now();
    framesSinceStart_ = 0;
  }
  wake_.notify_all();
  return WaveInResult::Ok;
}

WaveInResult GeneratorDevice::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (!started_) return WaveInResult::Ok;
    Produce(std::chrono::steady_clock::now());
    started_ = false;
    if (queue_.HandBackFront()) ++pendingNotifications_;
  }
  wake_.notify_all();
  return WaveInResult::Ok;
}

WaveInResult GeneratorDevice::Reset() {
  {
    std::lock_guard lock(mutex_);
    if (started_) Produce(std::chrono::steady_clock::now());
    started_ = false;
    pendingNotifications_ += queue_.HandBackAll();
  }
  wake_.notify_all();
  return WaveInResult::Ok;
}

WaveInResult GeneratorDevice::Unprepare(CaptureBuffer& header) {
  std::lock_guard lock(mutex_);
  return queue_.Unprepare(header);
}

void GeneratorDevice::Run() {
  std::unique_lock lock(mutex_);
  while (!closing_) {
    if (started_) Produce(std::chrono::steady_clock::now());
    if (pendingNotifications_ > 0) {
      // Outside the lock, so that a notification that ends up calling into this device (or
      // waiting for the thread that does) cannot deadlock.
      const size_t count = std::exchange(pendingNotifications_, 0);
      lock.unlock();
      for (size_t i = 0; i < count && notify_; ++i) notify_();
      lock.lock();
      continue;
    }
    if (started_ && !queue_.Empty()) {
      // Asleep until the front buffer is due to be full: a dozen wake-ups a second at 44100 Hz.
      wake_.wait_until(lock, startTime_ + FrameTime(framesSinceStart_ + queue_.FrontSpace(),
                                                    sampleRate_));
    } else {
      wake_.wait(lock);
    }
  }
}

void GeneratorDevice::Produce(std::chrono::steady_clock::time_point now) {
  const uint64_t dueTotal = FramesElapsed(now - startTime_, sampleRate_);
  uint64_t due = dueTotal - framesSinceStart_;
  framesSinceStart_ = dueTotal;
  pendingNotifications_ += queue_.Drain();
  while (due > 0) {
    const size_t count =
        std::min(static_cast<size_t>(std::min<uint64_t>(due, ChunkFrames)), queue_.Room());
    if (count == 0) break;
    generator_.Fill(chunk_.data(), count);
    pendingNotifications_ += queue_.Push(chunk_.data(), count);
    due -= count;
  }
  lostFrames_.fetch_add(due, std::memory_order_relaxed);
}

}  // namespace wavein
