#pragma once

#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/wavein/BufferQueue.h"
#include "platform/wavein/RealTimePace.h"
#include "platform/wavein/Resampler.h"
#include "platform/wavein/WaveIn.h"
#include "platform/wavein/alsa/AlsaPcm.h"
#include "platform/wavein/alsa/AlsaStream.h"

namespace wavein {

// Everything the threads of an ALSA capture use, apart from the device object that started
// them, so that a thread held for good inside ALSA can be left behind with it (see
// BoundedThread). Two threads: the reader owns the PCM, starts and drops it as Start and Stop
// ask, reads a period at a time, converts the rate when the device runs at another one than
// asked, and pushes the frames into the buffer queue's ring, which fills the queued buffers.
// The deliverer moves what waits in the ring into each buffer queued and makes every
// notification, so that buffers come back while the reader waits inside ALSA (a plugin that
// blocks until its next burst). Start, Stop and Reset only change the queue and wake the
// threads, so they never wait for the sound system.
class AlsaCapture final : public AlsaStream {
 public:
  // pcm is open and set up; rate is the one the caller asked for, which the capture delivers;
  // wakeFd an eventfd that the capture closes.
  AlsaCapture(AlsaPcm pcm, unsigned channels, uint32_t rate, BufferDoneNotify notify,
              int wakeFd);

  // The threads' bodies: each runs until Close.
  void Read();
  void Deliver();
  // Tells the threads to end. From then on they touch no buffer and notify no one, whenever
  // the reader comes back from ALSA.
  void Close();

  WaveInResult Prepare(CaptureBuffer& header);
  WaveInResult AddBuffer(CaptureBuffer& header);
  WaveInResult Start();
  WaveInResult Stop();
  WaveInResult Reset();
  WaveInResult Unprepare(CaptureBuffer& header);
  uint64_t LostFrames() const;
  uint64_t FramesReceived() const;
  uint32_t DeviceRate() const { return pcm_.rate; }

 private:
  // The PCM calls, made by the thread alone and without holding mutex_; each returns 0 or
  // ALSA's error.
  int StartPcm() override;
  // Brings the PCM back after an overrun or a suspend; any other error it returns as it is.
  int RecoverPcm(int err);
  // Waits until the PCM has frames or the thread is woken; the frames read, 0 for none, or
  // ALSA's error.
  long ReadPeriod();
  void WaitForWake();
  // An estimate of the frames, at the rate asked for, that an overrun just reported lost: from
  // the moment the PCM stopped to now, and at least the period that did not fit.
  uint64_t OverrunLoss();

  // The rest hold mutex_.
  // A failure wakes the deliverer, which makes its notification.
  void Fail(std::string reason) override;
  void WakeDeliverer() { deliver_.notify_all(); }

  const AlsaPcm pcm_;
  const unsigned channels_;
  const uint32_t rate_;
  std::optional<Resampler> resampler_;  // only while the device runs at another rate
  std::vector<int16_t> period_;
  std::vector<int16_t> converted_;
  std::vector<pollfd> pollFds_;  // the wake-up descriptor, then the PCM's
  RealTimePace pace_;  // at the device's rate, since the PCM started

  // Under mutex_.
  std::condition_variable deliver_;
  BufferQueue queue_;
  uint64_t overrunLoss_ = 0;
};

}  // namespace wavein
