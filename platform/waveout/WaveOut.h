#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The wave-out interface, the playing side of the wave-in one: a list of playback devices, each
// opened with a format and a notification, fed with buffers that it plays in queue order and
// hands back with their done flag set. Every backend keeps the same promises:
//   - buffers are handed back in the order they were written, each once its frames are played
//     (taken by the device);
//   - while started and no buffer is queued, the device plays silence and counts it as
//     underrun: the stream never stops by itself;
//   - Stop pauses and keeps the queue, Start goes on from where it paused;
//   - Reset hands back every queued buffer as done, played or not;
//   - once the device object is destroyed (the close) nothing more is played or notified;
//   - no call waits for the system below without a bound.
namespace waveout {

// 16-bit signed interleaved frames.
struct PlayFormat {
  uint16_t Channels = 2;
  uint32_t Rate = 0;
  bool operator==(const PlayFormat&) const = default;
};

inline constexpr uint32_t BufferDone = 1;  // bit of PlayBuffer::Flags

// One buffer handed to a device. The caller owns the buffer and its frames. From Write until
// the done flag is set the device reads the frames, and the caller touches neither; a reader
// that sees the flag (acquire) may write the frames again.
struct PlayBuffer {
  const int16_t* Frames = nullptr;
  uint32_t FrameCount = 0;
  std::atomic<uint32_t> Flags{0};

  bool Done() const { return (Flags.load(std::memory_order_acquire) & BufferDone) != 0; }
};

enum class WaveOutResult {
  Ok,
  BadDevice,      // no such device index, or the device is gone
  BadFormat,      // the device cannot play this format
  InvalidBuffer,  // a buffer without frames
  StillQueued,    // Write of a buffer that is queued already
  Failed,         // any other failure of the system below; see the device's reason
};

const char* Describe(WaveOutResult result);

// Called on the device's own thread once for every buffer handed back; must be thread-safe and
// quick (the program posts an event).
using BufferDoneNotify = std::function<void()>;

class WaveOutDevice {
 public:
  virtual ~WaveOutDevice() = default;
  // Queues the buffer at the back, its done flag cleared.
  virtual WaveOutResult Write(PlayBuffer& buffer) = 0;
  // Failed once the device has failed.
  virtual WaveOutResult Start() = 0;
  virtual WaveOutResult Stop() = 0;
  virtual WaveOutResult Reset() = 0;

  // Why the device stopped working, once it has (a sink that went away, a server that died);
  // nothing while it works. A device that fails plays no more and notifies once more, handing
  // nothing back, so that its owner looks here; Reset still hands back what it holds.
  virtual std::optional<std::string> Failure() const = 0;
  // The frames of silence played while started because no buffer was queued.
  virtual uint64_t UnderrunFrames() const = 0;
};

// A source of playback devices. Indices run from 0 to DeviceCount() - 1.
class WaveOutBackend {
 public:
  virtual ~WaveOutBackend() = default;
  virtual unsigned DeviceCount() = 0;
  virtual std::optional<std::string> DeviceName(unsigned index) = 0;
  // On success returns Ok and sets device; on failure returns the reason and leaves it empty.
  virtual WaveOutResult Open(unsigned index, const PlayFormat& format, BufferDoneNotify notify,
                             std::unique_ptr<WaveOutDevice>& device) = 0;
};

}  // namespace waveout
