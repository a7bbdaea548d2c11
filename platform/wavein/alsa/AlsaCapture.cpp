/*
 * Moves samples from an ALSA PCM into the caller's buffers with two loops that share the queue,
 * started_, closing_ and pendingNotifications_ under mutex_. Read lets go of the lock for its PCM
 * calls, takes it again to push what it got, and leaves the notifying to Deliver. The control
 * methods change the shared state under the same lock, then wake the loop that must act on it: the
 * reader through the eventfd, the deliverer through the condition variable.
 */
#include "platform/wavein/alsa/AlsaCapture.h"

#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace wavein {

// The base is initialised before pcm_, so the handle is read before the move empties pcm. The
// later members take the device's rate and period from pcm_, which must therefore stay declared
// ahead of them.
AlsaCapture::AlsaCapture(AlsaPcm pcm, unsigned channels, uint32_t rate, BufferDoneNotify notify,
                         int wakeFd)
    : AlsaStream(pcm.handle.get(), std::move(notify), wakeFd),
      pcm_(std::move(pcm)),
      channels_(channels),
      rate_(rate),
      resampler_(pcm_.rate == rate
                     ? std::nullopt
                     : std::optional<Resampler>(std::in_place, pcm_.rate, rate, channels)),
      period_(pcm_.periodFrames * channels),
      pace_(pcm_.rate),
      queue_(channels, size_t{RingSeconds} * rate) {}

void AlsaCapture::Close() {
  std::lock_guard lock(mutex_);
  closing_ = true;
  Wake();
  WakeDeliverer();
}

WaveInResult AlsaCapture::Prepare(CaptureBuffer& header) {
  std::lock_guard lock(mutex_);
  return queue_.Prepare(header);
}

WaveInResult AlsaCapture::AddBuffer(CaptureBuffer& header) {
  std::lock_guard lock(mutex_);
  const WaveInResult result = queue_.Add(header);
  // The deliverer moves what waits in the ring into it.
  if (result == WaveInResult::Ok && queue_.RingFrames() > 0) WakeDeliverer();
  return result;
}

WaveInResult AlsaCapture::Start() {
  return StartStream() ? WaveInResult::Ok : WaveInResult::Failed;
}

WaveInResult AlsaCapture::Stop() {
  std::lock_guard lock(mutex_);
  // A second Stop returns here, so it does not hand back another buffer. Reset has no such test,
  // since buffers can be queued while stopped.
  if (!started_) return WaveInResult::Ok;
  started_ = false;
  if (queue_.HandBackFront()) ++pendingNotifications_;
  Wake();
  WakeDeliverer();
  return WaveInResult::Ok;
}

WaveInResult AlsaCapture::Reset() {
  std::lock_guard lock(mutex_);
  started_ = false;
  pendingNotifications_ += queue_.HandBackAll();
  Wake();
  WakeDeliverer();
  return WaveInResult::Ok;
}

WaveInResult AlsaCapture::Unprepare(CaptureBuffer& header) {
  std::lock_guard lock(mutex_);
  return queue_.Unprepare(header);
}

// Counted after conversion, at the rate asked for, and only from pushes made while started.
uint64_t AlsaCapture::FramesReceived() const {
  std::lock_guard lock(mutex_);
  return queue_.PushedFrames();
}

uint64_t AlsaCapture::LostFrames() const {
  std::lock_guard lock(mutex_);
  return queue_.LostFrames() + overrunLoss_;
}

void AlsaCapture::Read() {
  std::unique_lock lock(mutex_);
  while (!closing_) {
    if (FollowWanted(lock)) continue;
    lock.unlock();
    long got = 0;
    if (pcmRunning_) {
      got = ReadPeriod();
    } else {
      WaitForWake();
    }
    // An error counts as no frames, so neither the resampler nor the pace sees a negative length.
    const size_t framesRead = got > 0 ? static_cast<size_t>(got) : 0;
    const int16_t* frames = period_.data();
    size_t frameCount = framesRead;
    if (resampler_ && frameCount > 0) {
      converted_.clear();
      resampler_->Process(frames, frameCount, converted_);
      frames = converted_.data();
      frameCount = converted_.size() / channels_;
    }
    // Must come before RecoverPcm: the restart there replaces the trigger time from which the loss
    // is worked out.
    const uint64_t loss = got == -EPIPE ? OverrunLoss() : 0;
    const int err = got < 0 ? RecoverPcm(static_cast<int>(got)) : 0;
    const bool tooFast = pace_.TooFast(framesRead, RealTimePace::Clock::now());
    lock.lock();
    // Close may have come while the lock was free; from then on the buffers may be gone, so the
    // frames just read are dropped.
    if (closing_) break;

    if (err < 0) {
      Fail(snd_strerror(err));
    } else if (tooFast) {
      Fail(RealTimePace::TooFastReason);
    }
    overrunLoss_ += loss;
    // Frames read while stopped, the period under way at a Stop among them, are dropped.
    if (started_ && !failure_) pendingNotifications_ += queue_.Push(frames, frameCount);
    if (pendingNotifications_ > 0) WakeDeliverer();
  }
}

void AlsaCapture::Deliver() {
  std::unique_lock lock(mutex_);
  while (!closing_) {
    // While stopped the ring is left alone, but notifications owed by Stop or Reset still go out.
    if (started_) pendingNotifications_ += queue_.Drain();
    if (pendingNotifications_ > 0) {
      NotifyPending(lock);
    } else {
      // Wakers hold mutex_ too, so no wake-up falls between the tests above and this wait; a
      // spurious one merely repeats them.
      deliver_.wait(lock);
    }
  }
}

int AlsaCapture::StartPcm() {
  int err = snd_pcm_prepare(pcm_.handle.get());
  if (err >= 0) err = snd_pcm_start(pcm_.handle.get());
  // The pace is measured anew from each start, so time spent stopped does not count.
  pace_.Restart(RealTimePace::Clock::now());
  return err;
}

int AlsaCapture::RecoverPcm(int err) {
  snd_pcm_t* pcm = pcm_.handle.get();
  err = snd_pcm_recover(pcm, err, 1);
  // A capture that was prepared anew starts only when told to.
  if (err >= 0 && snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) err = snd_pcm_start(pcm);
  return err;
}

long AlsaCapture::ReadPeriod() {
  snd_pcm_t* pcm = pcm_.handle.get();
  const int count = snd_pcm_poll_descriptors_count(pcm);
  if (count < 0) return count;
  pollFds_.assign(static_cast<size_t>(count) + 1, pollfd{});
  pollFds_[0] = {wakeFd_, POLLIN, 0};
  const int filled = snd_pcm_poll_descriptors(pcm, pollFds_.data() + 1, count);
  if (filled < 0) return filled;
  // Waits without limit, so the wake-up descriptor is what brings the reader back when no audio
  // arrives. An interrupted poll counts as no frames, and the caller's loop tries again.
  if (poll(pollFds_.data(), static_cast<nfds_t>(filled) + 1, -1) < 0) return 0;
  if (pollFds_[0].revents != 0) {
    eventfd_t value = 0;
    // Sets the counter to zero, however many wakes it gathered; left unread, it would make every
    // later poll return at once.
    eventfd_read(wakeFd_, &value);
  }
  unsigned short revents = 0;
  // A plugin's descriptors may signal capture data by other events than POLLIN, so ALSA has to
  // translate them.
  const int err = snd_pcm_poll_descriptors_revents(pcm, pollFds_.data() + 1,
                                                   static_cast<unsigned>(filled), &revents);
  if (err < 0) return err;
  // An error shows as an event too; the read then returns it.
  if ((revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) == 0) return 0;
  const snd_pcm_sframes_t got = snd_pcm_readi(pcm, period_.data(), pcm_.periodFrames);
  return got == -EAGAIN ? 0 : got;
}

void AlsaCapture::WaitForWake() {
  pollfd wake{wakeFd_, POLLIN, 0};
  // A wake made before this poll stays in the eventfd's counter and ends the wait at once.
  if (poll(&wake, 1, -1) > 0) {
    eventfd_t value = 0;
    eventfd_read(wakeFd_, &value);
  }
}

uint64_t AlsaCapture::OverrunLoss() {
  double seconds = 0;
  snd_pcm_status_t* status = nullptr;
  if (snd_pcm_status_malloc(&status) == 0) {
    if (snd_pcm_status(pcm_.handle.get(), status) == 0) {
      snd_htimestamp_t stopped{}, now{};
      snd_pcm_status_get_trigger_htstamp(status, &stopped);
      snd_pcm_status_get_htstamp(status, &now);
      // Plugins that keep no time give zeros: then only the period counts.
      if (stopped.tv_sec != 0 && now.tv_sec != 0) {
        seconds = static_cast<double>(now.tv_sec - stopped.tv_sec) +
                  static_cast<double>(now.tv_nsec - stopped.tv_nsec) * 1e-9;
      }
    }
    snd_pcm_status_free(status);
  }
  // With periods of 480 frames at 48000 and 2000 asked for, a gap of 0.1 s is 4800 device frames,
  // or 200 delivered ones; with no times known, the period alone gives 20.
  const double deviceFrames =
      std::max(static_cast<double>(pcm_.periodFrames), seconds * pcm_.rate);
  return static_cast<uint64_t>(deviceFrames * rate_ / pcm_.rate);
}

void AlsaCapture::Fail(std::string reason) {
  AlsaStream::Fail(std::move(reason));
  WakeDeliverer();
}

}  // namespace wavein
