#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/mixer/Mixer.h"

namespace mixer {

// The mixer of an input that has no controls of its own (an ALSA plugin PCM on no sound card,
// reading a file): destination Recording holds the one line WholeInputLine, the input as it
// is, always at full volume and heard; destination Playback has none. Named as its input, so
// that the input finds it, and no other input's lines are touched for it.
class WholeInputMixer : public MixerDevice {
 public:
  // The name that the line of a whole input has everywhere: the sound server's sources and
  // the generator have it too, so that one line name in the settings fits them all.
  static constexpr std::string_view WholeInputLine = "Capture";

  explicit WholeInputMixer(std::string productName) : productName_(std::move(productName)) {}

  std::string ProductName() override { return productName_; }
  int DestinationCount() override { return 2; }
  std::optional<std::vector<std::string>> Connections(int destination) override;
  // Full on both channels and heard, with neither control there to change.
  bool LineVolumeGet(int destination, int connection, LineVolume& volume) override;
  // True only for what the line always has: full volume, not muted.
  bool LineVolumeSet(int destination, int connection, int32_t left, int32_t right,
                     int32_t mute) override;

 private:
  bool IsLine(int destination, int connection) const {
    return destination == Recording && connection == 0;
  }

  std::string productName_;
};

}  // namespace mixer
