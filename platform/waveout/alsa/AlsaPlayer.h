#pragma once

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/wavein/alsa/AlsaStream.h"
#include "platform/waveout/PlayQueue.h"
#include "platform/waveout/WaveOut.h"
#include "platform/waveout/alsa/AlsaPlayPcm.h"

namespace waveout {

// Everything the thread of an ALSA playback uses, apart from the device object that started it,
// so that a thread held for good inside ALSA can be left behind with it (see BoundedThread).
// The thread owns the PCM: it prepares and drops it as Start and Stop ask, and whenever the PCM
// has room for a period it takes one from the play queue (silence, counted as underrun, where
// none is queued) and writes it. It never runs ahead of the clock by more than the PCM's ring:
// a plugin that takes frames at once (ALSA's null, a file plugin over it) would otherwise eat
// the whole queue in no time, and what follows the signal would be timed wrong. Start, Stop and
// Reset only change the queue and wake the thread, so they never wait for the sound system.
class AlsaPlayer final : public wavein::AlsaStream {
 public:
  using Clock = std::chrono::steady_clock;
  // How much faster than the steady clock a card's own clock may run: far beyond any crystal's
  // error, so that a card is never held back, while a plugin that does not pace itself plays
  // about in real time.
  static constexpr double FastestClock = 1.005;

  // pcm is open and set up; wakeFd an eventfd that the player closes.
  AlsaPlayer(AlsaPlayPcm pcm, const PlayFormat& format, BufferDoneNotify notify, int wakeFd);

  // The thread's body: runs until Close.
  void Play();
  // Tells the thread to end. From then on it touches no buffer and notifies no one, whenever it
  // comes back from ALSA.
  void Close();

  WaveOutResult Write(PlayBuffer& buffer);
  WaveOutResult Start();
  WaveOutResult Stop();
  WaveOutResult Reset();
  uint64_t UnderrunFrames() const;

 private:
  // The PCM calls, made by the thread alone and without holding mutex_; each returns 0 or
  // ALSA's error.
  int StartPcm() override;
  // Waits until the PCM has room or the thread is woken, at most timeoutMs (-1: no bound, and
  // the PCM watched); the frames it has room for, 0 for none, or ALSA's error. A PCM that ran
  // dry is brought back (counted in xrunsSeen_).
  long WaitForRoom(int timeoutMs);
  // Writes the period taken; brings the PCM back after an underrun or a suspend (counted in
  // xrunsSeen_), any other error it returns as it is.
  int WritePeriod(std::size_t frames);
  // The frames that the clock allows to be written now, beyond those written since the start.
  uint64_t PaceAllows(Clock::time_point now) const;

  const AlsaPlayPcm pcm_;
  const PlayFormat format_;
  std::vector<int16_t> period_;
  std::vector<pollfd> pollFds_;  // the wake-up descriptor, then the PCM's
  Clock::time_point startTime_;
  uint64_t writtenSinceStart_ = 0;
  uint64_t xrunsSeen_ = 0;  // the times the PCM ran dry, since the thread last counted them

  // Under mutex_.
  PlayQueue queue_;
  uint64_t xrunFrames_ = 0;
};

}  // namespace waveout
