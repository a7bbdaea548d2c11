/*
 * Keeps an output device playing from a ring of buffers that a renderer fills. Open renders and
 * writes them all before anything plays; after that, BufferDone refills those the device is
 * through with and writes them again in the same order. A failure after opening ends in Fail,
 * which closes the device and keeps the reason.
 */
#include "session/Playback.h"

#include <cmath>
#include <utility>

namespace session {

using waveout::WaveOutResult;

Playback::Playback(waveout::BufferDoneNotify notify) : notify_(std::move(notify)) {}

Playback::~Playback() { Close(); }

std::optional<std::string> Playback::Open(waveout::WaveOutBackend& devices, unsigned index,
                                          const waveout::PlayFormat& format, Renderer renderer) {
  Close();
  failure_.reset();
  underrunBeforeClose_ = 0;
  const WaveOutResult opened = devices.Open(index, format, notify_, device_);
  if (opened != WaveOutResult::Ok) {
    device_.reset();
    return waveout::Describe(opened);
  }
  format_ = format;
  renderer_ = std::move(renderer);
  // At 48000 Hz, 0.5 * 48000 / 2048 is 11.7, so 12 buffers and one more: 13, or about 0.55 s.
  const auto count = static_cast<std::size_t>(
      std::ceil(QueuedSeconds * format.Rate / BufferFrames)) + 1;
  for (std::size_t i = 0; i < count; ++i) {
    Buffer& buffer = buffers_.emplace_back();
    buffer.frames.resize(std::size_t{BufferFrames} * format.Channels);
    renderer_(buffer.frames);
    buffer.play.Frames = buffer.frames.data();
    buffer.play.FrameCount = BufferFrames;
    queued_.push_back(&buffer);
    if (const WaveOutResult written = device_->Write(buffer.play); written != WaveOutResult::Ok) {
      const std::string why = waveout::Describe(written);
      Close();
      return why;
    }
  }
  return std::nullopt;
}

void Playback::Start() {
  if (device_ == nullptr) return;
  if (device_->Start() != WaveOutResult::Ok) {
    Fail(device_->Failure().value_or(waveout::Describe(WaveOutResult::Failed)));
  }
}

void Playback::Stop() {
  if (device_ != nullptr) device_->Stop();
}

void Playback::Close() {
  if (device_ == nullptr) return;
  device_->Reset();
  // Read while the device still exists, so that UnderrunFrames can go on answering after the
  // close.
  underrunBeforeClose_ = device_->UnderrunFrames();
  // The device is closed before its buffers go: it holds their addresses until then.
  device_.reset();
  queued_.clear();
  buffers_.clear();
}

void Playback::BufferDone() {
  if (device_ == nullptr) return;
  if (const std::optional<std::string> failure = device_->Failure()) {
    Fail(*failure);
    return;
  }
  // Stops at the first buffer still in use, so the play order is kept; one call may refill several
  // buffers or none.
  while (!queued_.empty() && queued_.front()->play.Done()) {
    Buffer& buffer = *queued_.front();
    queued_.pop_front();
    queued_.push_back(&buffer);
    renderer_(buffer.frames);
    if (const WaveOutResult written = device_->Write(buffer.play); written != WaveOutResult::Ok) {
      Fail(device_->Failure().value_or(waveout::Describe(written)));
      // Fail has emptied buffers_ and queued_, so neither buffer nor the loop may be used again.
      return;
    }
  }
}

uint64_t Playback::UnderrunFrames() const {
  return device_ != nullptr ? device_->UnderrunFrames() : underrunBeforeClose_;
}

// The reason is taken by value, so it outlasts the device that Close destroys.
void Playback::Fail(std::string reason) {
  Close();
  failure_ = std::move(reason);
}

}  // namespace session
