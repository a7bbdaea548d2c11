/*
 * Captures sound on a worker thread and passes it on to the buffers queued by the caller. The
 * public methods change the flags and the queue under mutex_ and write to an eventfd when the
 * worker has to react. Once the device is built, only the worker touches the PCM: it starts or
 * drops it to match the flags, reads a period, resamples it if the rates differ and fills the
 * buffers. Finished buffers are counted in pendingNotifications_, and the worker calls notify_
 * that many times with the lock released.
 */
#include "platform/wavein/AlsaDevice.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace wavein {

WaveInResult AlsaDevice::Create(AlsaPcm pcm, unsigned channels, uint32_t rate,
                                BufferDoneNotify notify, std::unique_ptr<WaveInDevice>& device) {
  const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd < 0) return WaveInResult::Failed;
  device.reset(new AlsaDevice(std::move(pcm), channels, rate, std::move(notify), wakeFd));
  return WaveInResult::Ok;
}

// The thread enters Run as soon as thread_ is constructed, so the members Run uses have to be
// declared before it.
AlsaDevice::AlsaDevice(AlsaPcm pcm, unsigned channels, uint32_t rate, BufferDoneNotify notify,
                       int wakeFd)
    : pcm_(std::move(pcm)),
      channels_(channels),
      notify_(std::move(notify)),
      wakeFd_(wakeFd),
      resampler_(pcm_.rate == rate
                     ? std::nullopt
                     : std::optional<Resampler>(std::in_place, pcm_.rate, rate, channels)),
      period_(pcm_.periodFrames * channels),
      queue_(channels),
      thread_([this] { Run(); }) {}

// The worker polls without a timeout, so it must be woken to see closing_. The descriptor is
// closed only after the join, as the worker may still be polling it. Destroying the device from
// inside a notification would make the worker join itself.
AlsaDevice::~AlsaDevice() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    Wake();
  }
  thread_.join();
  close(wakeFd_);
}

WaveInResult AlsaDevice::Prepare(WaveHeader& header) {
  std::lock_guard lock(mutex_);
  return queue_.Prepare(header);
}

WaveInResult AlsaDevice::AddBuffer(WaveHeader& header) {
  std::lock_guard lock(mutex_);
  return queue_.Add(header);
}

WaveInResult AlsaDevice::Start() {
  std::lock_guard lock(mutex_);
  if (failure_) return WaveInResult::Failed;
  if (!started_) {
    started_ = true;
    Wake();
  }
  return WaveInResult::Ok;
}

WaveInResult AlsaDevice::Stop() {
  std::lock_guard lock(mutex_);
  if (!started_) return WaveInResult::Ok;
  started_ = false;
  // Stop asks for the front buffer alone, where Reset empties the whole queue. Neither calls
  // notify_ itself: they add to the count and wake the worker.
  if (queue_.HandBackFront()) ++pendingNotifications_;
  Wake();
  return WaveInResult::Ok;
}

WaveInResult AlsaDevice::Reset() {
  std::lock_guard lock(mutex_);
  started_ = false;
  pendingNotifications_ += queue_.HandBackAll();
  Wake();
  return WaveInResult::Ok;
}

WaveInResult AlsaDevice::Unprepare(WaveHeader& header) {
  std::lock_guard lock(mutex_);
  return queue_.Unprepare(header);
}

std::optional<std::string> AlsaDevice::Failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

uint64_t AlsaDevice::OverrunCount() const {
  std::lock_guard lock(mutex_);
  return overruns_;
}

void AlsaDevice::Run() {
  std::unique_lock lock(mutex_);
  while (!closing_) {
    const bool wanted = started_ && !failure_;
    // The PCM calls run unlocked so that callers are not held up. The flags may change meanwhile,
    // so the loop starts over and compares them again.
    if (wanted != pcmRunning_) {
      lock.unlock();
      // A drop that fails leaves nothing to do: the PCM is of no use any more either way.
      const int err = wanted ? StartPcm() : snd_pcm_drop(pcm_.handle.get());
      lock.lock();
      pcmRunning_ = wanted && err >= 0;
      if (wanted && err < 0) Fail(err);
      continue;
    }

    // A wake written between this unlock and the poll is not lost: the eventfd stays readable
    // until it is read.
    lock.unlock();
    long got = 0;
    if (pcmRunning_) {
      got = ReadPeriod();
    } else {
      WaitForWake();
    }
    const int16_t* frames = period_.data();
    size_t frameCount = got > 0 ? static_cast<size_t>(got) : 0;
    if (resampler_ && frameCount > 0) {
      converted_.clear();
      resampler_->Process(frames, frameCount, converted_);
      frames = converted_.data();
      // The converted samples are interleaved: 960 samples of 2 channels are 480 frames.
      frameCount = converted_.size() / channels_;
    }
    // An overrun arrives as -EPIPE; it is counted below only if the recovery succeeded, otherwise
    // it becomes the device's failure.
    const int err = got < 0 ? RecoverPcm(static_cast<int>(got)) : 0;
    lock.lock();

    if (err < 0) {
      Fail(err);
    } else if (got == -EPIPE) {
      ++overruns_;
    }
    // Frames read while stopped, the period under way at a Stop among them, are dropped.
    if (started_) Deliver(frames, frameCount);
    if (pendingNotifications_ > 0 && !closing_) {
      // Outside the lock, so that a notification that calls back into this device cannot
      // deadlock.
      const size_t count = std::exchange(pendingNotifications_, 0);
      lock.unlock();
      for (size_t i = 0; i < count && notify_; ++i) notify_();
      lock.lock();
    }
  }
}

// A dropped PCM has to be prepared again before it can start.
int AlsaDevice::StartPcm() {
  int err = snd_pcm_prepare(pcm_.handle.get());
  if (err >= 0) err = snd_pcm_start(pcm_.handle.get());
  return err;
}

int AlsaDevice::RecoverPcm(int err) {
  snd_pcm_t* pcm = pcm_.handle.get();
  // Errors that snd_pcm_recover does not handle come back unchanged, and Run then records them
  // through Fail.
  err = snd_pcm_recover(pcm, err, 1);
  // A capture that was prepared anew starts only when told to.
  if (err >= 0 && snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) err = snd_pcm_start(pcm);
  return err;
}

long AlsaDevice::ReadPeriod() {
  snd_pcm_t* pcm = pcm_.handle.get();
  const int count = snd_pcm_poll_descriptors_count(pcm);
  if (count < 0) return count;
  pollFds_.assign(static_cast<size_t>(count) + 1, pollfd{});
  // The wake descriptor shares the poll with the PCM's own, so Stop, Reset or closing can
  // interrupt a wait for sound.
  pollFds_[0] = {wakeFd_, POLLIN, 0};
  const int filled = snd_pcm_poll_descriptors(pcm, pollFds_.data() + 1, count);
  if (filled < 0) return filled;
  if (poll(pollFds_.data(), static_cast<nfds_t>(filled) + 1, -1) < 0) return 0;
  if (pollFds_[0].revents != 0) {
    eventfd_t value = 0;
    // Reading sets the counter back to zero; left unread, it would make each later poll return at
    // once.
    eventfd_read(wakeFd_, &value);
  }
  unsigned short revents = 0;
  const int err = snd_pcm_poll_descriptors_revents(pcm, pollFds_.data() + 1,
                                                   static_cast<unsigned>(filled), &revents);
  if (err < 0) return err;
  // An error shows as an event too; the read then returns it.
  if ((revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) == 0) return 0;
  const snd_pcm_sframes_t got = snd_pcm_readi(pcm, period_.data(), pcm_.periodFrames);
  // No frames ready yet counts as an empty read, not as an error to recover from.
  return got == -EAGAIN ? 0 : got;
}

void AlsaDevice::WaitForWake() {
  pollfd wake{wakeFd_, POLLIN, 0};
  if (poll(&wake, 1, -1) > 0) {
    eventfd_t value = 0;
    eventfd_read(wakeFd_, &value);
  }
}

void AlsaDevice::Deliver(const int16_t* frames, size_t frameCount) {
  // A period may span several buffers: if Write takes 200 of 480 stereo frames, the pointer moves
  // 400 samples and 280 frames remain. Frames left when the queue runs empty are dropped.
  while (frameCount > 0 && !queue_.Empty()) {
    const size_t taken = queue_.Write(frames, frameCount);
    frames += taken * channels_;
    frameCount -= taken;
    if (queue_.FrontSpace() == 0 && queue_.HandBackFront()) ++pendingNotifications_;
  }
}

void AlsaDevice::Fail(int err) {
  // The first error is kept. Neither Stop nor Reset clears it, so later calls to Start return
  // Failed.
  if (failure_) return;
  failure_ = snd_strerror(err);
  ++pendingNotifications_;
}

void AlsaDevice::Wake() { eventfd_write(wakeFd_, 1); }

}  // namespace wavein
