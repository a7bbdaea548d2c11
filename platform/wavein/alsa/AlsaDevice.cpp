/*
 * Ties the lifetime of a capture and its two threads to the device object. Calls on the device go
 * straight to the shared AlsaCapture, which does its own locking.
 */
#include "platform/wavein/alsa/AlsaDevice.h"

#include <sys/eventfd.h>

#include <utility>

namespace wavein {

WaveInResult AlsaDevice::Create(AlsaPcm pcm, unsigned channels, uint32_t rate,
                                BufferDoneNotify notify, std::unique_ptr<WaveInDevice>& device) {
  // Non-blocking, so that reading it when no wake is pending returns at once instead of holding
  // the reader.
  const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd < 0) return WaveInResult::Failed;
  // The constructor is private, which rules out std::make_unique. The capture takes over wakeFd
  // here, so nothing is left to close in this function.
  device.reset(new AlsaDevice(
      std::make_shared<AlsaCapture>(std::move(pcm), channels, rate, std::move(notify), wakeFd)));
  return WaveInResult::Ok;
}

// The threads own the capture as much as the device does, so that they may outlive it.
AlsaDevice::AlsaDevice(std::shared_ptr<AlsaCapture> capture)
    : capture_(std::move(capture)),
      deliverer_([capture = capture_] { capture->Deliver(); }),
      reader_([capture = capture_] { capture->Read(); }) {}

AlsaDevice::~AlsaDevice() {
  // Has to come first: both loops run until closing_ is set, and waiting before that would use up
  // the whole bounded time.
  capture_->Close();
  deliverer_.Finish();
  reader_.Finish();
}

WaveInResult AlsaDevice::Prepare(CaptureBuffer& header) { return capture_->Prepare(header); }
WaveInResult AlsaDevice::AddBuffer(CaptureBuffer& header) { return capture_->AddBuffer(header); }
WaveInResult AlsaDevice::Start() { return capture_->Start(); }
WaveInResult AlsaDevice::Stop() { return capture_->Stop(); }
WaveInResult AlsaDevice::Reset() { return capture_->Reset(); }
WaveInResult AlsaDevice::Unprepare(CaptureBuffer& header) { return capture_->Unprepare(header); }
std::optional<std::string> AlsaDevice::Failure() const { return capture_->Failure(); }
uint64_t AlsaDevice::OverrunCount() const { return capture_->LostFrames(); }
std::optional<uint64_t> AlsaDevice::FramesReceived() const { return capture_->FramesReceived(); }

}  // namespace wavein
