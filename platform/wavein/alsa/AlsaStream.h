#pragma once

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace wavein {

// What an ALSA capture and an ALSA playback share between the device's calls and the thread
// that owns the PCM: the state the calls ask for (started, closing), the first failure, the
// notifications owed, and the eventfd that wakes the thread from its poll. The thread alone
// starts and drops the PCM, as FollowWanted does, so that Start and Stop never wait for the
// sound system.
class AlsaStream {
 public:
  virtual ~AlsaStream();
  AlsaStream(const AlsaStream&) = delete;
  AlsaStream& operator=(const AlsaStream&) = delete;

  std::optional<std::string> Failure() const;

 protected:
  // pcm is open and set up, and stays open while this lives (the derived class holds it);
  // wakeFd an eventfd, closed with this.
  AlsaStream(snd_pcm_t* pcm, std::function<void()> notify, int wakeFd);

  // The device's Start: false once the stream has failed; else started, the thread woken.
  bool StartStream();
  // The thread, holding lock: when the PCM is not as asked (running while started and not
  // failed), starts it (StartPcm) or drops it, without the lock, and returns true, so that the
  // caller looks at what is asked anew. A start that fails fails the stream.
  bool FollowWanted(std::unique_lock<std::mutex>& lock);
  // The PCM's start, by the thread alone and without mutex_: 0 or ALSA's error.
  virtual int StartPcm() = 0;

  // The rest hold mutex_.
  // Keeps the first failure and owes one notification for it.
  virtual void Fail(std::string reason);
  // Wakes the thread from its poll.
  void Wake();
  // Makes the notifications owed, outside the lock, unless the stream is closing.
  void NotifyPending(std::unique_lock<std::mutex>& lock);

  const int wakeFd_;
  bool pcmRunning_ = false;  // the thread's own view of the PCM

  mutable std::mutex mutex_;
  bool started_ = false;
  std::atomic<bool> closing_{false};
  std::optional<std::string> failure_;
  std::size_t pendingNotifications_ = 0;

 private:
  snd_pcm_t* const pcm_;
  const std::function<void()> notify_;
};

}  // namespace wavein
