/*
 * Runs a body on its own thread and tells its owner through a shared Ending when it returned; the
 * thread co-owns that Ending, so it can still signal after a detach.
 */
#include "platform/wavein/BoundedThread.h"

#include <utility>

namespace wavein {

BoundedThread::BoundedThread(std::function<void()> body)
    : ending_(std::make_shared<Ending>()),
      thread_([ending = ending_, body = std::move(body)] {
        body();
        {
          std::lock_guard lock(ending->mutex);
          ending->done = true;
        }
        ending->ended.notify_all();
      }) {}

BoundedThread::~BoundedThread() {
  if (thread_.joinable()) Finish();
}

bool BoundedThread::Finish(std::chrono::milliseconds wait) {
  if (!thread_.joinable()) return true;
  bool done = false;
  {
    std::unique_lock lock(ending_->mutex);
    done = ending_->ended.wait_for(lock, wait, [this] { return ending_->done; });
  }
  if (done) {
    // The body has returned by now, so this join is short.
    thread_.join();
  } else {
    thread_.detach();
  }
  return done;
}

}  // namespace wavein
