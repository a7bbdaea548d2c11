#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/wavein/BoundedThread.h"
#include "platform/waveout/NamedOutputBackend.h"
#include "platform/waveout/WaveOut.h"
#include "platform/waveout/alsa/AlsaPlayer.h"

namespace waveout {

// An open ALSA playback device: the player (AlsaPlayer) and its thread. Every notification
// comes from that thread. Underruns of the PCM are recovered and counted with the silence
// played for want of a buffer; any other error of the PCM (a card unplugged, a plugin whose
// file cannot be written) fails the device with ALSA's reason and one notification.
class AlsaOutputDevice : public WaveOutDevice {
 public:
  // Failed when no wake-up descriptor can be had.
  static WaveOutResult Create(AlsaPlayPcm pcm, const PlayFormat& format, BufferDoneNotify notify,
                              std::unique_ptr<WaveOutDevice>& device);

  // Tells the thread to end and waits for it a bounded time: a thread held inside ALSA is left
  // behind with the player, and never notifies again.
  ~AlsaOutputDevice() override;
  AlsaOutputDevice(const AlsaOutputDevice&) = delete;
  AlsaOutputDevice& operator=(const AlsaOutputDevice&) = delete;

  WaveOutResult Write(PlayBuffer& buffer) override { return player_->Write(buffer); }
  WaveOutResult Start() override { return player_->Start(); }
  WaveOutResult Stop() override { return player_->Stop(); }
  WaveOutResult Reset() override { return player_->Reset(); }
  std::optional<std::string> Failure() const override { return player_->Failure(); }
  uint64_t UnderrunFrames() const override { return player_->UnderrunFrames(); }

 private:
  explicit AlsaOutputDevice(std::shared_ptr<AlsaPlayer> player);

  std::shared_ptr<AlsaPlayer> player_;
  wavein::BoundedThread thread_;  // last: it starts once the player exists
};

// The playback devices that ALSA offers, listed when the backend is made, by the names the
// capture side gives them: every sound card that can play, by the card's name, through the
// plug layer on its first playback device; ALSA's "default"; every other PCM that the
// configuration describes with a hint and that may play, by its description's first line, but
// for the plugins that stand for a sound server, whose sinks the server lists itself. Each is
// listed only when it opens for playback now (probed without waiting, as the capture side
// does); one that does not is left out with ALSA's reason to the ALSA message sink.
// The system name is the PCM's.
class AlsaOutputBackend : public NamedOutputBackend {
 public:
  AlsaOutputBackend();

 private:
  // BadDevice for a device that does not open now; BadFormat for a format it cannot play.
  WaveOutResult OpenEntry(const Entry& entry, const PlayFormat& format, BufferDoneNotify notify,
                          std::unique_ptr<WaveOutDevice>& device) override;
  // Lists the entry when its PCM opens for playback and neither its name nor its PCM is listed.
  void AddIfItPlays(Entry entry);
};

}  // namespace waveout
