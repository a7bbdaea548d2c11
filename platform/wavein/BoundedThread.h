#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace wavein {

// A device's own thread, which a call into a sound library may hold for good (a server that
// died, a FIFO whose writer went silent). Its owner waits for it a bounded time only; a thread
// that has not ended by then is left behind, detached, and the program goes on. Whatever such a
// thread touches must therefore live on without the owner: the body holds shared_ptrs to its
// state, never pointers into the object that started it, and once told to end it touches no
// buffer and notifies no one.
class BoundedThread {
 public:
  static constexpr std::chrono::milliseconds DefaultWait{2000};

  explicit BoundedThread(std::function<void()> body);
  // Finish(DefaultWait), unless Finish has been called.
  ~BoundedThread();
  BoundedThread(const BoundedThread&) = delete;
  BoundedThread& operator=(const BoundedThread&) = delete;

  // Waits up to wait for the body to return and joins the thread: true. A body still running
  // then is left to itself: false.
  bool Finish(std::chrono::milliseconds wait = DefaultWait);

 private:
  struct Ending {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
  };

  std::shared_ptr<Ending> ending_;
  std::thread thread_;
};

}  // namespace wavein
