/*
 * Lists the machine's mixers once, in the constructor, and afterwards only hands out pointers into
 * that list, which keeps ownership.
 */
#include "platform/mixer/alsa/AlsaMixer.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <string>

namespace mixer {

AlsaMixer::AlsaMixer() {
  int card = -1;
  // Starting from -1 asks for the first card; ALSA sets card back to -1 after the last, which ends
  // the loop.
  while (snd_card_next(&card) >= 0 && card >= 0) {
    char* name = nullptr;
    // Without its name a card's mixer could never be matched to its device.
    if (snd_card_get_name(card, &name) < 0) continue;
    const std::string productName = name;
    std::free(name);
    mixers_.push_back(
        std::make_unique<AlsaMixerDevice>(productName, "hw:" + std::to_string(card)));
  }
  auto defaultMixer =
      std::make_unique<AlsaMixerDevice>(std::string(AlsaDefaultMixerName), "default");
  if (defaultMixer->IsOpen()) mixers_.push_back(std::move(defaultMixer));
}

MixerDevice* AlsaMixer::Mixer(unsigned index) {
  return index < mixers_.size() ? mixers_[index].get() : nullptr;
}

}  // namespace mixer
