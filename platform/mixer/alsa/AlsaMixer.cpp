#include "platform/mixer/alsa/AlsaMixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/mixer/WholeInputMixer.h"
#include "platform/mixer/alsa/AlsaMixerDevice.h"
#include "platform/wavein/alsa/AlsaHints.h"

namespace mixer {

AlsaMixer::AlsaMixer(LineJournal* journal) : journal_(journal) {
  int card = -1;
  while (snd_card_next(&card) >= 0 && card >= 0) {
    char* name = nullptr;
    // Without its name a card's mixer could never be matched to its device.
    if (snd_card_get_name(card, &name) < 0) continue;
    const std::string productName = name;
    std::free(name);
    AddControls(productName, "hw:" + std::to_string(card));
  }
  auto defaultMixer =
      std::make_unique<AlsaMixerDevice>(std::string(AlsaDefaultMixerName), "default", journal_);
  if (defaultMixer->IsOpen()) {
    defaultMixer->GiveBackLeft();
    mixers_.push_back(std::move(defaultMixer));
  }
  AddHintMixers();
}

void AlsaMixer::AddControls(std::string productName, std::string ctlName) {
  auto mixer =
      std::make_unique<AlsaMixerDevice>(std::move(productName), std::move(ctlName), journal_);
  mixer->GiveBackLeft();
  mixers_.push_back(std::move(mixer));
}

// A hinted device without a mixer of its own name would be paired with none: picked in the
// device box it could never be used, and named in the settings it would stop the program.
void AlsaMixer::AddHintMixers() {
  for (const wavein::AlsaHint& hint : wavein::AlsaCaptureHints()) {
    if (Named(hint.name)) continue;
    if (const auto card = wavein::AlsaHintCard(hint.pcmName)) {
      AddControls(hint.name, *card);
    } else {
      mixers_.push_back(std::make_unique<WholeInputMixer>(hint.name));
    }
  }
}

bool AlsaMixer::Named(const std::string& name) {
  return std::any_of(mixers_.begin(), mixers_.end(),
                     [&](const auto& mixer) { return mixer->ProductName() == name; });
}

MixerDevice* AlsaMixer::Mixer(unsigned index) {
  return index < mixers_.size() ? mixers_[index].get() : nullptr;
}

}  // namespace mixer
