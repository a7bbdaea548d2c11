/*
 * Each job's thread shares ownership of one mutex-guarded state, which therefore outlives the
 * Relisting if need be. A thread stores its job's closure there and counts down; the one that
 * reaches zero wakes Wait and calls the callback. PutInPlace then runs the closures.
 */
#include "audio/Relisting.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace audio {

struct Relisting::State {
  std::mutex mutex;
  std::condition_variable ended;
  std::vector<std::function<void()>> results;
  size_t running = 0;
  std::function<void()> answered;  // emptied when the Relisting goes
};

Relisting::Relisting(std::vector<Job> jobs, std::function<void()> answered)
    : state_(std::make_shared<State>()) {
  state_->results.resize(jobs.size());
  // The full count stands before any thread starts, so a quick first job cannot bring it to zero
  // early.
  state_->running = jobs.size();
  state_->answered = std::move(answered);
  if (jobs.empty() && state_->answered) state_->answered();
  for (size_t i = 0; i < jobs.size(); ++i) {
    // Detached: a job may still wait on a server long after nobody wants its answer.
    std::thread([state = state_, job = std::move(jobs[i]), i] {
      std::function<void()> result = job();
      std::lock_guard lock(state->mutex);
      state->results[i] = std::move(result);
      if (--state->running > 0) return;
      state->ended.notify_all();
      // Called with the mutex held, so the destructor waits for a call under way.
      if (state->answered) state->answered();
    }).detach();
  }
}

Relisting::~Relisting() {
  std::lock_guard lock(state_->mutex);
  state_->answered = nullptr;
}

bool Relisting::Wait(std::chrono::milliseconds limit) {
  std::unique_lock lock(state_->mutex);
  return state_->ended.wait_for(lock, limit, [this] { return state_->running == 0; });
}

void Relisting::PutInPlace() {
  std::vector<std::function<void()>> results;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->running > 0) return;
    // Taken out so that they run without the mutex; a second call finds none.
    results = std::move(state_->results);
    state_->results.clear();
  }
  for (const std::function<void()>& result : results) {
    if (result) result();
  }
}

}  // namespace audio
