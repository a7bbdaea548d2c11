#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/wavein/BoundedThread.h"
#include "platform/wavein/WaveIn.h"
#include "platform/wavein/alsa/AlsaCapture.h"
#include "platform/wavein/alsa/AlsaPcm.h"

namespace wavein {

// An open ALSA capture device: the capture (AlsaCapture) and the threads that run it. What the
// card delivers while no buffer is queued waits in a ring of two seconds; only what finds no
// room there is lost, and counted. Every notification comes from the device's thread.
//
// Overruns are recovered and counted. Any other error of the PCM, or a device that delivers far
// faster than its rate, ends the recording: the device keeps what its buffers hold, reports the
// reason through Failure() and notifies once.
class AlsaDevice : public WaveInDevice {
 public:
  // pcm is open and set up; rate is the one the caller asked for, which the device delivers.
  // Failed when no wake-up descriptor can be had.
  static WaveInResult Create(AlsaPcm pcm, unsigned channels, uint32_t rate, BufferDoneNotify notify,
                             std::unique_ptr<WaveInDevice>& device);

  // Tells the threads to end and waits for them a bounded time: a reader held inside ALSA is
  // left behind with the capture, and never notifies again. A notification already being made is
  // finished first; those not yet made are dropped.
  ~AlsaDevice() override;
  AlsaDevice(const AlsaDevice&) = delete;
  AlsaDevice& operator=(const AlsaDevice&) = delete;

  WaveInResult Prepare(CaptureBuffer& header) override;
  WaveInResult AddBuffer(CaptureBuffer& header) override;
  // Failed once the device has failed.
  WaveInResult Start() override;
  // Hands back the front buffer with the frames read so far, however few.
  WaveInResult Stop() override;
  WaveInResult Reset() override;
  WaveInResult Unprepare(CaptureBuffer& header) override;
  std::optional<std::string> Failure() const override;
  uint64_t OverrunCount() const override;
  std::optional<uint64_t> FramesReceived() const override;

  // The rate the device really runs at, for the log.
  uint32_t DeviceRate() const { return capture_->DeviceRate(); }

 private:
  explicit AlsaDevice(std::shared_ptr<AlsaCapture> capture);

  std::shared_ptr<AlsaCapture> capture_;
  // Last: they start once the capture exists.
  BoundedThread deliverer_;
  BoundedThread reader_;
};

}  // namespace wavein
