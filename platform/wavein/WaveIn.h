#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The wave-in interface: a list of capture devices, each opened with a PCM format and a
// notification, fed with buffers that it fills in queue order and hands back with their done
// flag set. Every backend keeps the same promises:
//   - buffers are handed back in the order they were queued;
//   - Stop while running hands back the partly filled front buffer as done;
//   - Reset hands back every queued buffer as done;
//   - once the device object is destroyed (the close) nothing more is delivered or notified.
namespace wavein {

// The PCM format a device is opened with.
struct WaveFormat {
  uint16_t formatTag = 1;  // PCM
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t extraSize = 0;

  bool operator==(const WaveFormat&) const = default;
};

// The one format every backend captures: PCM of 16-bit samples, interleaved on one or more
// channels with a block of one sample each, at a rate above zero. A backend may ask more of it.
bool IsInterleavedPcm16(const WaveFormat& format);

inline constexpr uint32_t CaptureDone = 1;  // bit of CaptureBuffer::flags

// One buffer handed to a device. The caller owns the header and its memory. From AddBuffer until
// the done flag is set the device writes into data, and the caller touches neither; the device
// writes bytesRecorded before it sets the flag (release), so a reader that sees the flag
// (acquire) sees the samples.
struct CaptureBuffer {
  uint8_t* data = nullptr;
  uint32_t bufferLength = 0;
  uint32_t bytesRecorded = 0;
  std::atomic<uint32_t> flags{0};

  bool Done() const { return (flags.load(std::memory_order_acquire) & CaptureDone) != 0; }
};

enum class WaveInResult {
  Ok,
  BadDevice,      // no such device index, or the device is gone
  BadFormat,      // the device cannot capture in this format
  InvalidBuffer,  // no memory, or a length that is not whole frames
  NotPrepared,    // AddBuffer of a header that was not prepared
  StillQueued,    // Unprepare of a header the device still holds
  Failed,         // any other failure of the system below; see the device's reason
};

const char* Describe(WaveInResult result);

// Called on the device's own thread once for every buffer handed back; must be thread-safe and
// quick (the program posts an event to its window).
using BufferDoneNotify = std::function<void()>;

// One open device. Destroying it closes it: it stops, keeps no pointer to any header and
// calls the notification no more.
class WaveInDevice {
 public:
  virtual ~WaveInDevice() = default;
  virtual WaveInResult Prepare(CaptureBuffer& header) = 0;
  virtual WaveInResult AddBuffer(CaptureBuffer& header) = 0;
  virtual WaveInResult Start() = 0;
  virtual WaveInResult Stop() = 0;
  virtual WaveInResult Reset() = 0;
  virtual WaveInResult Unprepare(CaptureBuffer& header) = 0;

  // Why the device stopped working, once it has (a sound card unplugged, say); nothing while it
  // works. A device that fails records no more and notifies once more, handing nothing back,
  // so that its owner looks here; Stop and Reset still hand back the buffers it holds, with the
  // frames recorded before the failure.
  virtual std::optional<std::string> Failure() const { return std::nullopt; }
  // The frames the device lost because they were not taken in time (its ring was full, or the
  // sound system overran, as estimated), and went on.
  virtual uint64_t OverrunCount() const { return 0; }
  // The frames the source has delivered since the open, kept or lost: a count that stands
  // still while capture runs is a source that delivers nothing (a sound server that hangs, a
  // card that stalls). Nothing from a device that cannot tell.
  virtual std::optional<uint64_t> FramesReceived() const { return std::nullopt; }
};

// Lists devices anew away from the thread that uses them, since a listing can wait on a sound
// server that hangs. The job runs on any thread and touches nothing of its backend, which may be
// gone before it ends; what it returns puts the new list in place, run on the backend's own
// thread while the backend lives.
using ListingJob = std::function<std::function<void()>()>;

// A source of devices. Indices run from 0 to DeviceCount() - 1.
class WaveInBackend {
 public:
  virtual ~WaveInBackend() = default;
  virtual unsigned DeviceCount() = 0;
  // The device's name, or nothing when it cannot be described.
  virtual std::optional<std::string> DeviceName(unsigned index) = 0;
  // On success returns Ok and sets device; on failure returns the reason and leaves it empty.
  virtual WaveInResult Open(unsigned index, const WaveFormat& format, BufferDoneNotify notify,
                            std::unique_ptr<WaveInDevice>& device) = 0;
  // Why the last Open failed, as a sentence for the user that says what to do; empty when the
  // backend knows no more than the result says.
  virtual std::string OpenFailure() const { return {}; }
  // Lists the devices anew: a device that came appears, one that left is gone, and the indices
  // may change. A backend whose devices never change lists nothing.
  virtual void Refresh() {}
  // Refresh in jobs that may run side by side; each job's result is put in place in the order
  // of the jobs. One job that lists nothing and refreshes in its result, for a backend whose
  // listing takes no time.
  virtual std::vector<ListingJob> ListingJobs();
  // Why the last listing may lack devices that are there (a sound server that did not answer),
  // as a sentence for the user that says what to do; empty when nothing is amiss.
  virtual std::string Unanswered() const { return {}; }
  // Why a device of this name that it listed before is not listed now, as a sentence for the
  // user that says what to do; empty when it knows no more than that.
  virtual std::string Missing(const std::string& name) const {
    (void)name;
    return {};
  }
};

}  // namespace wavein
