#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/wavein/WaveIn.h"
#include "tests/unit/wavein/DeviceBuffer.h"

// The consumer of a capture as the program's window is: on its own thread it takes each buffer
// handed back, in queue order, keeps its frames, holds it for a while (a buffer pass, a busy
// window) and queues it again.
class Collector {
 public:
  // How long the consumer holds the buffer with this number (0 for the first handed back).
  using Hold = std::function<std::chrono::milliseconds(size_t)>;

  Collector(size_t bufferCount, size_t frames, Hold hold = {})
      : storage_(MakeDeviceBuffers(bufferCount, frames)), hold_(std::move(hold)) {}
  ~Collector() { Stop(); }

  wavein::BufferDoneNotify Notify() {
    return [this] {
      {
        std::lock_guard lock(mutex_);
        ++notifications_;
      }
      changed_.notify_all();
    };
  }

  // Prepares and queues every buffer, then consumes until Stop.
  void Begin(wavein::WaveInDevice& device) {
    device_ = &device;
    for (DeviceBuffer& buffer : storage_) {
      device.Prepare(buffer.header);
      device.AddBuffer(buffer.header);
      queued_.push_back(&buffer);
    }
    thread_ = std::thread([this] { Run(); });
  }

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // Waits until the frames kept reach this count; false when they did not within the limit.
  bool WaitForFrames(size_t frames, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return samples_.size() / 2 >= frames; });
  }
  bool WaitForNotifications(unsigned count, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return notifications_ >= count; });
  }

  std::vector<int16_t> Samples() {
    std::lock_guard lock(mutex_);
    return samples_;
  }
  unsigned Notifications() {
    std::lock_guard lock(mutex_);
    return notifications_;
  }
  // The buffer the device fills now.
  DeviceBuffer& Front() { return *queued_.front(); }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      changed_.wait_for(lock, std::chrono::milliseconds(10));
      while (!stopping_ && queued_.front()->header.Done()) {
        DeviceBuffer* buffer = queued_.front();
        queued_.pop_front();
        for (size_t i = 0; i < 2 * buffer->FramesRecorded(); ++i) {
          samples_.push_back(buffer->Sample(i));
        }
        changed_.notify_all();
        lock.unlock();
        if (hold_) std::this_thread::sleep_for(hold_(taken_++));
        device_->AddBuffer(buffer->header);
        lock.lock();
        queued_.push_back(buffer);
      }
    }
  }

  std::deque<DeviceBuffer> storage_;
  Hold hold_;
  size_t taken_ = 0;
  wavein::WaveInDevice* device_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<DeviceBuffer*> queued_;
  std::vector<int16_t> samples_;
  unsigned notifications_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};
