/*
 * Plays queued 16-bit buffers through an ALSA PCM from a single thread running Play. Callers
 * change flags and the queue under mutex_ and, except for Write, wake that thread through an
 * eventfd. Each pass of Play settles notifications and the wanted state, waits for room with the
 * lock released, takes at most one period from the queue under the lock, and writes it with the
 * lock released again. Errors and recovered underruns found while unlocked are entered into the
 * shared state after relocking.
 */
#include "platform/waveout/alsa/AlsaPlayer.h"

#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace waveout {

// The base class is built before the members, so pcm.handle is read while pcm still owns it; the
// sizes then come from pcm_, which is declared ahead of period_.
AlsaPlayer::AlsaPlayer(AlsaPlayPcm pcm, const PlayFormat& format, BufferDoneNotify notify,
                       int wakeFd)
    : AlsaStream(pcm.handle.get(), std::move(notify), wakeFd),
      pcm_(std::move(pcm)),
      format_(format),
      period_(pcm_.periodFrames * format.Channels),
      queue_(format.Channels) {}

void AlsaPlayer::Close() {
  std::lock_guard lock(mutex_);
  closing_ = true;
  Wake();
}

WaveOutResult AlsaPlayer::Write(PlayBuffer& buffer) {
  std::lock_guard lock(mutex_);
  // No wake-up is needed: a started player writes a period whenever there is room, silence
  // included, so a later Take finds this buffer.
  return queue_.Add(buffer);
}

WaveOutResult AlsaPlayer::Start() {
  return StartStream() ? WaveOutResult::Ok : WaveOutResult::Failed;
}

WaveOutResult AlsaPlayer::Stop() {
  std::lock_guard lock(mutex_);
  started_ = false;
  Wake();
  return WaveOutResult::Ok;
}

WaveOutResult AlsaPlayer::Reset() {
  std::lock_guard lock(mutex_);
  started_ = false;
  pendingNotifications_ += queue_.HandBackAll();
  Wake();
  return WaveOutResult::Ok;
}

uint64_t AlsaPlayer::UnderrunFrames() const {
  std::lock_guard lock(mutex_);
  return queue_.UnderrunFrames() + xrunFrames_;
}

void AlsaPlayer::Play() {
  std::unique_lock lock(mutex_);
  while (!closing_) {
    NotifyPending(lock);
    if (closing_) break;
    if (FollowWanted(lock)) continue;
    lock.unlock();
    long room = 0;
    if (pcmRunning_) {
      const uint64_t allowed = PaceAllows(Clock::now());
      // Ahead of the clock: back when a period has fallen due.
      const int periodMs = static_cast<int>(pcm_.periodFrames * 1000 / format_.Rate) + 1;
      // A period of 480 frames at 48000 Hz gives 480 * 1000 / 48000 + 1 = 11 ms. The extra
      // millisecond keeps periods shorter than 1 ms from polling with 0 and spinning.
      room = WaitForRoom(allowed < pcm_.periodFrames ? periodMs : -1);
      if (allowed < pcm_.periodFrames && room > 0) room = 0;
    } else {
      WaitForRoom(-1);
    }
    const std::size_t frames =
        room > 0 ? std::min(static_cast<std::size_t>(room), pcm_.periodFrames) : 0;
    lock.lock();
    if (closing_) break;
    xrunFrames_ += std::exchange(xrunsSeen_, 0) * pcm_.periodFrames;
    if (room < 0) {
      Fail(snd_strerror(static_cast<int>(room)));
      continue;
    }
    // Stop or Reset may have come during the wait; started_ is read again so that no queued frames
    // are spent after them.
    if (frames == 0 || !started_) continue;
    pendingNotifications_ +=
        queue_.Take(std::span(period_.data(), frames * format_.Channels), true);
    lock.unlock();
    const int err = WritePeriod(frames);
    lock.lock();
    xrunFrames_ += std::exchange(xrunsSeen_, 0) * pcm_.periodFrames;
    if (err < 0) Fail(snd_strerror(err));
  }
}

int AlsaPlayer::StartPcm() {
  const int err = snd_pcm_prepare(pcm_.handle.get());
  startTime_ = Clock::now();
  writtenSinceStart_ = 0;
  return err;
}

// At 48000 Hz with a ring of 4800 frames, one second allows about 48240 + 4800 = 53040 frames;
// with 52800 written, some 240 remain, less than a 480-frame period, so Play waits. Clamping to 0
// keeps the unsigned difference from wrapping.
uint64_t AlsaPlayer::PaceAllows(Clock::time_point now) const {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - startTime_).count();
  const auto due = static_cast<uint64_t>(static_cast<double>(ns) * 1e-9 * FastestClock *
                                         format_.Rate) +
                   pcm_.bufferFrames;
  return due > writtenSinceStart_ ? due - writtenSinceStart_ : 0;
}

long AlsaPlayer::WaitForRoom(int timeoutMs) {
  snd_pcm_t* pcm = pcm_.handle.get();
  pollFds_.assign(1, {wakeFd_, POLLIN, 0});
  int filled = 0;
  // The PCM is watched only while it runs and the clock allows a period; else only the wake-up.
  if (pcmRunning_ && timeoutMs < 0) {
    const int count = snd_pcm_poll_descriptors_count(pcm);
    if (count < 0) return count;
    pollFds_.resize(static_cast<std::size_t>(count) + 1);
    filled = snd_pcm_poll_descriptors(pcm, pollFds_.data() + 1, static_cast<unsigned>(count));
    if (filled < 0) return filled;
  }
  const int ready = poll(pollFds_.data(), static_cast<nfds_t>(filled) + 1, timeoutMs);
  if (ready < 0) return 0;
  if (pollFds_[0].revents != 0) {
    eventfd_t value = 0;
    eventfd_read(wakeFd_, &value);
  }
  if (!pcmRunning_) return 0;
  if (filled > 0) {
    unsigned short revents = 0;
    // A plugin's descriptors may show raw events that mean something else, so ALSA translates
    // them. Errors pass the test below so that snd_pcm_avail_update can name them.
    const int err = snd_pcm_poll_descriptors_revents(pcm, pollFds_.data() + 1,
                                                     static_cast<unsigned>(filled), &revents);
    if (err < 0) return err;
    if ((revents & (POLLOUT | POLLERR | POLLHUP | POLLNVAL)) == 0) return 0;
  }
  snd_pcm_sframes_t room = snd_pcm_avail_update(pcm);
  // Run dry or suspended: brought back, and written to at once.
  if (room == -EPIPE || room == -ESTRPIPE) {
    const int err = snd_pcm_recover(pcm, static_cast<int>(room), 1);
    if (err < 0) return err;
    ++xrunsSeen_;
    room = snd_pcm_avail_update(pcm);
  }
  return room;
}

int AlsaPlayer::WritePeriod(std::size_t frames) {
  snd_pcm_t* pcm = pcm_.handle.get();
  const int16_t* data = period_.data();
  std::size_t left = frames;
  while (left > 0 && !closing_) {
    const snd_pcm_sframes_t written = snd_pcm_writei(pcm, data, left);
    if (written == -EAGAIN) break;  // the room reported went meanwhile: the rest is dropped
    if (written == -EPIPE || written == -ESTRPIPE) {
      const int err = snd_pcm_recover(pcm, static_cast<int>(written), 1);
      if (err < 0) return err;
      ++xrunsSeen_;
      continue;
    }
    if (written < 0) return static_cast<int>(written);
    data += static_cast<std::size_t>(written) * format_.Channels;
    left -= static_cast<std::size_t>(written);
  }
  // Counts the whole period even if its end was dropped, so that the pace follows what was taken
  // from the queue.
  writtenSinceStart_ += frames;
  // The ring starts playing once it holds a period.
  if (snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm);
  return 0;
}

}  // namespace waveout
