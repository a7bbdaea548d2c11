#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/waveout/WaveOut.h"

namespace session {

// The generator's output: a playback device kept fed, on the UI thread, from a renderer (the
// output synthesis, or a sweep). Enough buffers are queued to hold half a second and more, so
// that a busy window does not starve the device; every buffer handed back is rendered again
// and queued at the back. A change of what the renderer makes is therefore heard that much
// later.
class Playback {
 public:
  // Fills the frames (A and B of each in turn) with what is to be played next.
  using Renderer = std::function<void(std::span<int16_t> frames)>;
  static constexpr uint32_t BufferFrames = 2048;
  static constexpr double QueuedSeconds = 0.5;

  // notify is called on the device's thread for every buffer it hands back; it must arrange for
  // BufferDone to run on the UI thread.
  explicit Playback(waveout::BufferDoneNotify notify);
  ~Playback();
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  // Opens the device, stopped, and queues the first half second and more that the renderer
  // makes. Closes whatever was open before. The reason, when it does not open.
  std::optional<std::string> Open(waveout::WaveOutBackend& devices, unsigned index,
                                  const waveout::PlayFormat& format, Renderer renderer);
  bool IsOpen() const { return device_ != nullptr; }
  void Start();
  void Stop();
  // Hands back what is queued and closes the device.
  void Close();
  // The notification's handler: renders and queues again every buffer handed back, in order.
  // Once the device has failed, closes it; Failure then says why.
  void BufferDone();

  // Why the device stopped working, from when it did until the next Open.
  const std::optional<std::string>& Failure() const { return failure_; }
  uint64_t UnderrunFrames() const;
  const waveout::PlayFormat& Format() const { return format_; }

 private:
  struct Buffer {
    std::vector<int16_t> frames;
    waveout::PlayBuffer play;
  };

  void Fail(std::string reason);

  waveout::BufferDoneNotify notify_;
  waveout::PlayFormat format_;
  Renderer renderer_;
  std::deque<Buffer> buffers_;  // never moved: the device holds their addresses
  std::deque<Buffer*> queued_;  // in the order queued; the front is played first
  std::unique_ptr<waveout::WaveOutDevice> device_;
  std::optional<std::string> failure_;
  uint64_t underrunBeforeClose_ = 0;
};

}  // namespace session
