#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/waveout/NamedOutputBackend.h"
#include "platform/waveout/WaveOut.h"

namespace wavein {
class PulseConnection;
}

namespace waveout {

// A playback stream into one sink of the sound server, on a connection of its own. The server
// asks for frames on the loop's thread; the queued buffers give them, silence stands in where
// none is queued (counted as underrun while started), and each buffer is handed back once its
// last frame went to the server. The server holds little, so that a change of the signal is
// heard soon: the gaplessness comes from the buffers the caller keeps queued. Start, Stop and
// Reset only cork, uncork or flush the stream; they never wait for the server. A sink that goes
// away or a server that dies fails the device with one notification, and a reason in words
// that says what to do.
class PulseOutputDevice : public WaveOutDevice {
 public:
  // What the server keeps queued ahead of the sink.
  static constexpr auto ServerAhead = std::chrono::milliseconds(100);

  // BadDevice when no server answers or it has no sink of that name; Failed when the server
  // refuses the stream. The shown name is the sink's in a reason.
  static WaveOutResult Open(const std::string& sinkName, const std::string& shownName,
                            const PlayFormat& format, BufferDoneNotify notify,
                            std::unique_ptr<WaveOutDevice>& device);

  ~PulseOutputDevice() override;
  PulseOutputDevice(const PulseOutputDevice&) = delete;
  PulseOutputDevice& operator=(const PulseOutputDevice&) = delete;

  WaveOutResult Write(PlayBuffer& buffer) override;
  WaveOutResult Start() override;
  WaveOutResult Stop() override;
  WaveOutResult Reset() override;
  std::optional<std::string> Failure() const override;
  uint64_t UnderrunFrames() const override;

 private:
  class Playback;

  PulseOutputDevice(std::unique_ptr<wavein::PulseConnection> connection,
                    std::shared_ptr<Playback> playback);

  std::unique_ptr<wavein::PulseConnection> connection_;
  // Shared with the loop's callbacks, which may outlive the device when the loop is left behind.
  std::shared_ptr<Playback> playback_;
};

// The playback sinks of the sound server, listed when the backend is made, by the descriptions
// that the desktop's sound settings show; the system name is the sink's. Without a server there
// are none.
class PulseOutputBackend : public NamedOutputBackend {
 public:
  PulseOutputBackend();

 private:
  // BadDevice for a sink that is gone; BadFormat for no channels or a rate the server cannot
  // take.
  WaveOutResult OpenEntry(const Entry& entry, const PlayFormat& format, BufferDoneNotify notify,
                          std::unique_ptr<WaveOutDevice>& device) override;
};

}  // namespace waveout
