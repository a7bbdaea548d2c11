#pragma once

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/wavein/AlsaPcm.h"
#include "platform/wavein/BufferQueue.h"
#include "platform/wavein/Resampler.h"
#include "platform/wavein/WaveIn.h"

namespace wavein {

// An open ALSA capture device. Its thread owns the PCM: it starts and drops it as Start and
// Stop ask, reads a period at a time into the front queued buffer, converts the rate when the
// device runs at another one than asked, and hands full buffers back; frames that arrive while
// no buffer is queued are lost, as on any card. Start, Stop and Reset only change the queue and
// wake the thread, so they never wait for the sound system. Every notification comes from the
// device's thread.
//
// Overruns are recovered and counted. Any other error of the PCM ends the recording: the device
// keeps what its buffers hold, reports ALSA's reason through Failure() and notifies once.
class AlsaDevice : public WaveInDevice {
 public:
  // pcm is open and set up; rate is the one the caller asked for, which the device delivers.
  // Failed when no wake-up descriptor can be had.
  static WaveInResult Create(AlsaPcm pcm, unsigned channels, uint32_t rate, BufferDoneNotify notify,
                             std::unique_ptr<WaveInDevice>& device);

  // Stops the thread and closes the PCM. A notification already being made is finished first;
  // those not yet made are dropped.
  ~AlsaDevice() override;
  AlsaDevice(const AlsaDevice&) = delete;
  AlsaDevice& operator=(const AlsaDevice&) = delete;

  WaveInResult Prepare(WaveHeader& header) override;
  WaveInResult AddBuffer(WaveHeader& header) override;
  // Failed once the device has failed.
  WaveInResult Start() override;
  // Hands back the front buffer with the frames read so far, however few.
  WaveInResult Stop() override;
  WaveInResult Reset() override;
  WaveInResult Unprepare(WaveHeader& header) override;
  std::optional<std::string> Failure() const override;
  uint64_t OverrunCount() const override;

  // The rate the device really runs at, for the log.
  uint32_t DeviceRate() const { return pcm_.rate; }

 private:
  AlsaDevice(AlsaPcm pcm, unsigned channels, uint32_t rate, BufferDoneNotify notify, int wakeFd);

  void Run();
  // The PCM calls, made by the thread alone and without holding mutex_; each returns 0 or
  // ALSA's error.
  int StartPcm();
  // Brings the PCM back after an overrun or a suspend; any other error it returns as it is.
  int RecoverPcm(int err);
  // Waits until the PCM has frames or the thread is woken; the frames read, 0 for none, or
  // ALSA's error.
  long ReadPeriod();
  void WaitForWake();

  // The rest hold mutex_.
  // Writes frames at the asked rate into the queued buffers, handing back each one filled.
  void Deliver(const int16_t* frames, size_t frameCount);
  void Fail(int err);
  void Wake();

  const AlsaPcm pcm_;
  const unsigned channels_;
  const BufferDoneNotify notify_;
  const int wakeFd_;
  std::optional<Resampler> resampler_;  // only while the device runs at another rate
  std::vector<int16_t> period_;
  std::vector<int16_t> converted_;
  std::vector<pollfd> pollFds_;  // the wake-up descriptor, then the PCM's
  bool pcmRunning_ = false;      // the thread's own view of the PCM

  mutable std::mutex mutex_;
  BufferQueue queue_;
  bool started_ = false;
  bool closing_ = false;
  std::optional<std::string> failure_;
  uint64_t overruns_ = 0;
  size_t pendingNotifications_ = 0;

  std::thread thread_;  // last: it starts once everything above exists
};

}  // namespace wavein
