#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/wavein/WaveIn.h"

namespace wavein {

class PulseConnection;

// A record stream from one source of the sound server, on a connection of its own. The stream
// runs at the source's own rate; where the caller asks for another, the program's resampler
// converts, so the slow time bases are filtered the same way whatever the server's resampler
// is set to. The loop's thread takes every fragment the server sends, fills the queued buffers
// and hands them back; what arrives while no buffer is queued waits in the ring, so a burst,
// or a consumer that holds both buffers for a while, loses nothing until the ring is full.
// Start, Stop and Reset only change the queue and cork or uncork the stream; they never wait
// for the server.
//
// The notification comes from the loop's thread with its lock held: it must not call back into
// the device (the program only posts an event). A source that goes away or a server that dies
// fails the device with the server's reason and one notification, as does a source that
// delivers faster than real time (a pipe source whose writer runs ahead). Closing never waits more
// than PulseConnection::CloseLimit for a server that hangs.
class PulseDevice : public WaveInDevice {
 public:
  // How much the server sends at once, in frames of the stream: one buffer at the fastest time
  // base, so that no buffer waits for a fragment longer than it takes to fill, and the server
  // wakes a dozen times a second rather than fifty.
  static constexpr uint32_t FragmentFrames = 4096;

  // BadDevice when no server answers or it has no source of that name; Failed when the server
  // refuses the stream. On failure, failure says why in words for the user, who knows the source
  // as shownName.
  static WaveInResult Open(const std::string& sourceName, const std::string& shownName,
                           unsigned channels, uint32_t rate, BufferDoneNotify notify,
                           std::unique_ptr<WaveInDevice>& device, std::string& failure);

  ~PulseDevice() override;
  PulseDevice(const PulseDevice&) = delete;
  PulseDevice& operator=(const PulseDevice&) = delete;

  WaveInResult Prepare(CaptureBuffer& header) override;
  WaveInResult AddBuffer(CaptureBuffer& header) override;
  // Failed once the device has failed.
  WaveInResult Start() override;
  // Hands back the front buffer with the frames received so far, however few.
  WaveInResult Stop() override;
  WaveInResult Reset() override;
  WaveInResult Unprepare(CaptureBuffer& header) override;
  std::optional<std::string> Failure() const override;
  // Frames lost: those past a full ring, and the holes the server left in the stream.
  uint64_t OverrunCount() const override;
  // In frames of the stream, the holes among them.
  std::optional<uint64_t> FramesReceived() const override;

  // The rate the stream runs at, for the log.
  uint32_t StreamRate() const { return streamRate_; }

 private:
  class Capture;

  PulseDevice(std::unique_ptr<PulseConnection> connection, std::shared_ptr<Capture> capture,
              uint32_t streamRate);

  std::unique_ptr<PulseConnection> connection_;
  // Shared with the loop's callbacks, which may outlive the device when the loop is left behind.
  std::shared_ptr<Capture> capture_;
  uint32_t streamRate_;
};

}  // namespace wavein
