#include "platform/wavein/alsa/AlsaStream.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <utility>

namespace wavein {

AlsaStream::AlsaStream(snd_pcm_t* pcm, std::function<void()> notify, int wakeFd)
    : wakeFd_(wakeFd), pcm_(pcm), notify_(std::move(notify)) {}

AlsaStream::~AlsaStream() { close(wakeFd_); }

std::optional<std::string> AlsaStream::Failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

bool AlsaStream::StartStream() {
  std::lock_guard lock(mutex_);
  if (failure_) return false;
  if (!started_) {
    started_ = true;
    Wake();
  }
  return true;
}

bool AlsaStream::FollowWanted(std::unique_lock<std::mutex>& lock) {
  const bool wanted = started_ && !failure_;
  if (wanted == pcmRunning_) return false;
  lock.unlock();
  // A drop that fails leaves nothing to do: the PCM is of no use any more either way.
  const int err = wanted ? StartPcm() : snd_pcm_drop(pcm_);
  lock.lock();
  pcmRunning_ = wanted && err >= 0;
  if (wanted && err < 0) Fail(snd_strerror(err));
  return true;
}

void AlsaStream::Fail(std::string reason) {
  if (failure_) return;
  failure_ = std::move(reason);
  ++pendingNotifications_;
}

void AlsaStream::Wake() { eventfd_write(wakeFd_, 1); }

void AlsaStream::NotifyPending(std::unique_lock<std::mutex>& lock) {
  if (pendingNotifications_ == 0) return;
  // Outside the lock, so that a notification that calls back into this device cannot deadlock.
  const std::size_t count = std::exchange(pendingNotifications_, 0);
  lock.unlock();
  for (std::size_t i = 0; i < count && notify_ && !closing_; ++i) notify_();
  lock.lock();
}

}  // namespace wavein
