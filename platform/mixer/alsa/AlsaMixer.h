#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/mixer/Mixer.h"
#include "platform/mixer/alsa/AlsaMixerDevice.h"

namespace mixer {

// The product name of the mixer of ALSA's default control device, the one that reaches a sound
// server; equal to the name of ALSA's default capture device.
inline constexpr std::string_view AlsaDefaultMixerName = "default";

// The ALSA mixers present when the backend is made: one per sound card, named by the card's
// name, in card order, then ALSA's default mixer if it opens. A card whose mixer does not open
// is still listed, with no destinations; a machine without cards and without a default simply
// has no mixers.
class AlsaMixer : public MixerBackend {
 public:
  AlsaMixer();

  unsigned MixerCount() override { return static_cast<unsigned>(mixers_.size()); }
  MixerDevice* Mixer(unsigned index) override;

 private:
  std::vector<std::unique_ptr<AlsaMixerDevice>> mixers_;
};

}  // namespace mixer
