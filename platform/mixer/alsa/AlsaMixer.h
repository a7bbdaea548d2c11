#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mixer/LineJournal.h"
#include "platform/mixer/Mixer.h"

namespace mixer {

// The product name of the mixer of ALSA's default control device, the one that reaches a sound
// server; equal to the name of ALSA's default capture device.
inline constexpr std::string_view AlsaDefaultMixerName = "default";

// The ALSA mixers present when the backend is made, each named as the capture device it serves:
//   1. one per sound card, named by the card's name, in card order;
//   2. ALSA's default mixer, if it opens;
//   3. one per hinted capture PCM (wavein::AlsaCaptureHints) of a name not given yet: the
//      mixer of its card for a PCM on a card, else one of no controls (WholeInputMixer).
// A card's mixer that does not open is still listed, with no destinations; a machine without
// cards, default and hints simply has no mixers. Each control device is given back what a
// killed run left of it in the journal (which outlives the backend; null keeps nothing).
class AlsaMixer : public MixerBackend {
 public:
  explicit AlsaMixer(LineJournal* journal = nullptr);

  unsigned MixerCount() override { return static_cast<unsigned>(mixers_.size()); }
  MixerDevice* Mixer(unsigned index) override;

 private:
  void AddControls(std::string productName, std::string ctlName);
  void AddHintMixers();
  bool Named(const std::string& name);

  LineJournal* journal_;
  std::vector<std::unique_ptr<MixerDevice>> mixers_;
};

}  // namespace mixer
