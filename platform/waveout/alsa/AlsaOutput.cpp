/*
 * Lists the ALSA playback devices and opens them. The backend's constructor offers cards, the
 * default PCM and hinted PCMs to AddIfItPlays, which keeps those that open. OpenEntry later sets
 * up the chosen PCM and gives it to an AlsaOutputDevice, whose player runs on a thread of its own
 * until the destructor closes it.
 */
#include "platform/waveout/alsa/AlsaOutput.h"

#include <sys/eventfd.h>

#include <cstdlib>
#include <utility>

#include "platform/wavein/alsa/AlsaBackend.h"
#include "platform/wavein/alsa/AlsaHints.h"
#include "platform/wavein/alsa/AlsaMessages.h"
#include "platform/wavein/alsa/AlsaPcm.h"
#include "platform/waveout/alsa/AlsaPlayPcm.h"

namespace waveout {

WaveOutResult AlsaOutputDevice::Create(AlsaPlayPcm pcm, const PlayFormat& format,
                                       BufferDoneNotify notify,
                                       std::unique_ptr<WaveOutDevice>& device) {
  // Non-blocking, so that neither a read nor a write of the descriptor can hold up its thread.
  const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd < 0) return WaveOutResult::Failed;
  device.reset(new AlsaOutputDevice(
      std::make_shared<AlsaPlayer>(std::move(pcm), format, std::move(notify), wakeFd)));
  return WaveOutResult::Ok;
}

// The thread owns the player as much as the device does, so that it may outlive it.
AlsaOutputDevice::AlsaOutputDevice(std::shared_ptr<AlsaPlayer> player)
    : player_(std::move(player)), thread_([player = player_] { player->Play(); }) {}

AlsaOutputDevice::~AlsaOutputDevice() {
  // Must come before Finish, which waits for Play to return; without it the thread would not have
  // been told to end.
  player_->Close();
  thread_.Finish();
}

AlsaOutputBackend::AlsaOutputBackend() {
  wavein::RouteAlsaMessages();
  // Picks up a configuration changed since the last listing.
  snd_config_update();
  // Starting from -1 asks for the first card; ALSA sets card back to -1 after the last one, which
  // ends the loop.
  for (int card = -1; snd_card_next(&card) == 0 && card >= 0;) {
    const auto device = wavein::AlsaFirstDevice(card, false);
    char* name = nullptr;
    // A card without a playback device is skipped before its name is asked for, so there is
    // nothing to free on that path.
    if (!device || snd_card_get_name(card, &name) < 0 || name == nullptr) continue;
    std::string cardName(name);
    // ALSA allocates the name with malloc and leaves it to the caller to free.
    std::free(name);
    AddIfItPlays({cardName, "plughw:" + std::to_string(card) + "," + std::to_string(*device)});
  }
  // The order matters, because AddIfItPlays keeps the earlier of two entries that clash: a hint
  // with a card's name loses to the card.
  AddIfItPlays({wavein::AlsaBackend::DefaultDeviceName, wavein::AlsaBackend::DefaultDeviceName});
  for (wavein::AlsaHint& hint : wavein::AlsaPlaybackHints()) {
    AddIfItPlays({hint.name, hint.pcmName});
  }
}

WaveOutResult AlsaOutputBackend::OpenEntry(const Entry& entry, const PlayFormat& format,
                                           BufferDoneNotify notify,
                                           std::unique_ptr<WaveOutDevice>& device) {
  if (format.Channels == 0 || format.Rate == 0) return WaveOutResult::BadFormat;
  AlsaPlayPcm pcm;
  const WaveOutResult opened = OpenAlsaPlayPcm(entry.systemName, format, pcm);
  if (opened != WaveOutResult::Ok) return opened;
  return AlsaOutputDevice::Create(std::move(pcm), format, std::move(notify), device);
}

void AlsaOutputBackend::AddIfItPlays(Entry entry) {
  // Two entries of one name could not be told apart in the device box nor by the settings.
  for (const Entry& listed : entries_) {
    if (listed.name == entry.name || listed.systemName == entry.systemName) return;
  }
  // Probed only after the duplicate check, so a PCM already listed is not opened a second time.
  if (const auto failure = wavein::AlsaOpenFailure(entry.systemName, SND_PCM_STREAM_PLAYBACK,
                                                   wavein::AlsaBackend::ProbeWait)) {
    wavein::ReportAlsaMessage("Playback device " + entry.name + " (" + entry.systemName +
                              ") left out: " + *failure);
    return;
  }
  entries_.push_back(std::move(entry));
}

}  // namespace waveout
