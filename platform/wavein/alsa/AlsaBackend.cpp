/*
 * Builds the list of ALSA capture devices by probing each candidate, and opens the chosen one as a
 * running device. Refresh and the listing job both go through List, which fills a local vector, so
 * entries_ is replaced in one step and an index stays good until then. Open looks up the PCM name
 * by that index and hands the opened PCM to AlsaDevice.
 */
#include "platform/wavein/alsa/AlsaBackend.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <utility>

#include "platform/wavein/alsa/AlsaDevice.h"
#include "platform/wavein/alsa/AlsaHints.h"
#include "platform/wavein/alsa/AlsaMessages.h"
#include "platform/wavein/alsa/AlsaPcm.h"

namespace wavein {
namespace {

// ALSA hands out strings that the caller frees.
std::optional<std::string> Take(char* text) {
  if (text == nullptr) return std::nullopt;
  std::string copy(text);
  std::free(text);
  return copy;
}

}  // namespace

AlsaBackend::AlsaBackend() { Refresh(); }

void AlsaBackend::Refresh() { entries_ = List(); }

std::vector<ListingJob> AlsaBackend::ListingJobs() {
  // List is static, so the job needs nothing of the backend while it runs; this is used only when
  // the returned function puts the finished entries in place.
  return {[this] {
    return std::function<void()>([this, entries = List()] { entries_ = entries; });
  }};
}

std::vector<AlsaBackend::Entry> AlsaBackend::List() {
  RouteAlsaMessages();
  // Picks up a configuration changed since the last listing.
  snd_config_update();
  std::vector<Entry> entries;
  // Cards go in first: AddHints skips a hint whose name or PCM is already listed, so the card's
  // own entry wins.
  AddCards(entries);
  AddIfItCaptures({DefaultDeviceName, DefaultDeviceName}, entries);
  AddHints(entries);
  return entries;
}

unsigned AlsaBackend::DeviceCount() { return static_cast<unsigned>(entries_.size()); }

std::optional<std::string> AlsaBackend::DeviceName(unsigned index) {
  if (index >= entries_.size()) return std::nullopt;
  return entries_[index].name;
}

WaveInResult AlsaBackend::Open(unsigned index, const WaveFormat& format, BufferDoneNotify notify,
                               std::unique_ptr<WaveInDevice>& device) {
  // Cleared first, so that BadFormat or a later success does not leave the reason of an earlier
  // failure behind.
  openFailure_.clear();
  if (index >= entries_.size()) return WaveInResult::BadDevice;
  if (!IsInterleavedPcm16(format)) return WaveInResult::BadFormat;
  AlsaPcm pcm;
  const WaveInResult opened =
      OpenAlsaPcm(entries_[index].pcmName, format.channels, format.samplesPerSec, pcm);
  // A card unplugged, or one that another program holds; ALSA's own words are in the debug log.
  if (opened == WaveInResult::BadDevice) {
    openFailure_ = AlsaOpenFailureText(entries_[index].name, pcm.openError);
  }
  if (opened != WaveInResult::Ok) return opened;
  return AlsaDevice::Create(std::move(pcm), format.channels, format.samplesPerSec,
                            std::move(notify), device);
}

void AlsaBackend::AddCards(std::vector<Entry>& entries) {
  // snd_card_next starts from -1 and gives -1 again after the last card, which ends the loop. Card
  // 1 with first capture device 0 becomes plughw:1,0.
  for (int card = -1; snd_card_next(&card) == 0 && card >= 0;) {
    const auto device = AlsaFirstDevice(card, true);
    char* name = nullptr;
    if (!device || snd_card_get_name(card, &name) < 0) continue;
    const auto cardName = Take(name);
    if (!cardName) continue;
    AddIfItCaptures(
        {*cardName, "plughw:" + std::to_string(card) + "," + std::to_string(*device)}, entries);
  }
}

void AlsaBackend::AddHints(std::vector<Entry>& entries) {
  for (AlsaHint& hint : AlsaCaptureHints()) {
    // Two entries of one name could not be told apart in the device box nor by the settings.
    if (!Listed(entries, hint.name, hint.pcmName)) {
      AddIfItCaptures({hint.name, hint.pcmName}, entries);
    }
  }
}

void AlsaBackend::AddIfItCaptures(Entry entry, std::vector<Entry>& entries) {
  if (const auto failure = AlsaOpenFailure(entry.pcmName, SND_PCM_STREAM_CAPTURE, ProbeWait)) {
    ReportAlsaMessage("Capture device " + entry.name + " (" + entry.pcmName +
                      ") left out: " + *failure);
    return;
  }
  entries.push_back(std::move(entry));
}

bool AlsaBackend::Listed(const std::vector<Entry>& entries, const std::string& name,
                         const std::string& pcmName) {
  for (const Entry& entry : entries) {
    if (entry.name == name || entry.pcmName == pcmName) return true;
  }
  return false;
}

}  // namespace wavein
