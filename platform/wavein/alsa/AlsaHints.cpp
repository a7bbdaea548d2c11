#include "platform/wavein/alsa/AlsaHints.h"

#include <alsa/asoundlib.h>

#include <cstdlib>

namespace wavein {
namespace {

// ALSA hands out strings that the caller frees.
std::optional<std::string> Take(char* text) {
  if (text == nullptr) return std::nullopt;
  std::string copy(text);
  std::free(text);
  return copy;
}

// The plugin type that the configuration gives the PCM ("hw", "plug", "pulse"); empty when it
// has no definition of its own there.
std::string PcmType(const std::string& pcmName) {
  snd_config_t* definition = nullptr;
  if (snd_config_search_definition(snd_config, "pcm", pcmName.c_str(), &definition) < 0) {
    return {};
  }
  std::string type;
  snd_config_t* node = nullptr;
  const char* text = nullptr;
  if (snd_config_search(definition, "type", &node) == 0 &&
      snd_config_get_string(node, &text) == 0) {
    type = text;
  }
  snd_config_delete(definition);
  return type;
}

bool StandsForASoundServer(const std::string& pcmName) {
  const std::string type = PcmType(pcmName);
  return type == "pulse" || type == "pipewire";
}

// The hinted PCMs but for those of the other direction (the IOID that a hint names is the one
// direction it has).
std::vector<AlsaHint> Hints(const std::string& direction) {
  // Picks up a configuration changed since the last listing.
  snd_config_update();
  std::vector<AlsaHint> found;
  void** hints = nullptr;
  if (snd_device_name_hint(-1, "pcm", &hints) < 0) return found;
  for (void** hint = hints; *hint != nullptr; ++hint) {
    const auto pcmName = Take(snd_device_name_get_hint(*hint, "NAME"));
    const auto description = Take(snd_device_name_get_hint(*hint, "DESC"));
    const auto hintDirection = Take(snd_device_name_get_hint(*hint, "IOID"));
    if (!pcmName || !description || (hintDirection && *hintDirection != direction)) continue;
    if (*pcmName == "null" || *pcmName == "default") continue;
    const std::string name = description->substr(0, description->find('\n'));
    if (name.empty() || StandsForASoundServer(*pcmName)) continue;
    found.push_back({name, *pcmName});
  }
  snd_device_name_free_hint(hints);
  return found;
}

}  // namespace

std::vector<AlsaHint> AlsaCaptureHints() { return Hints("Input"); }
std::vector<AlsaHint> AlsaPlaybackHints() { return Hints("Output"); }

std::optional<int> AlsaFirstDevice(int card, bool capture) {
  snd_ctl_t* ctl = nullptr;
  if (snd_ctl_open(&ctl, ("hw:" + std::to_string(card)).c_str(), 0) < 0) return std::nullopt;
  snd_pcm_info_t* info = nullptr;
  std::optional<int> found;
  if (snd_pcm_info_malloc(&info) == 0) {
    for (int device = -1; !found && snd_ctl_pcm_next_device(ctl, &device) == 0 && device >= 0;) {
      snd_pcm_info_set_device(info, static_cast<unsigned>(device));
      snd_pcm_info_set_subdevice(info, 0);
      snd_pcm_info_set_stream(info, capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK);
      if (snd_ctl_pcm_info(ctl, info) == 0) found = device;
    }
    snd_pcm_info_free(info);
  }
  snd_ctl_close(ctl);
  return found;
}

std::optional<std::string> AlsaHintCard(const std::string& pcmName) {
  const size_t colon = pcmName.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string arguments = pcmName.substr(colon + 1);
  const size_t card = arguments.find("CARD=");
  if (card == std::string::npos || (card > 0 && arguments[card - 1] != ',')) return std::nullopt;
  const std::string value = arguments.substr(card + 5, arguments.find(',', card) - card - 5);
  if (value.empty()) return std::nullopt;
  return "hw:CARD=" + value;
}

}  // namespace wavein
