#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace audio {

// Jobs that list devices and mixers anew (wavein::ListingJob, mixer::ListingJob), each on a
// thread of its own, so that the slowest of them (a sound server that hangs, an ALSA plugin that
// waits on it) holds up neither the others nor the caller. What the jobs return is put in place
// by the caller, on its own thread, once all have answered.
class Relisting {
 public:
  using Job = std::function<std::function<void()>()>;

  // answered is called once, from the thread of the job that ends last, when every job has
  // answered; never once the Relisting is gone, so that it may post to the object that owns it.
  Relisting(std::vector<Job> jobs, std::function<void()> answered);
  // Jobs still running are left to end by themselves; their results are dropped.
  ~Relisting();
  Relisting(const Relisting&) = delete;
  Relisting& operator=(const Relisting&) = delete;

  // Waits up to limit for every job to answer; true when all have.
  bool Wait(std::chrono::milliseconds limit);
  // Once all have answered: puts their results in place, in the order of the jobs.
  void PutInPlace();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace audio
