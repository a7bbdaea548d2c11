#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/wavein/WaveIn.h"

// Counts a device's notifications, which may come from its own thread, and lets a test wait
// for them with a deadline generous enough for a loaded machine.
class NotificationCounter {
 public:
  wavein::BufferDoneNotify Notify() {
    return [this] {
      {
        std::lock_guard lock(mutex_);
        ++count_;
      }
      changed_.notify_all();
    };
  }

  unsigned Count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

  bool WaitFor(unsigned count, std::chrono::seconds deadline = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, deadline, [&] { return count_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  unsigned count_ = 0;
};
