#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mixer/Mixer.h"

namespace mixer {

// Equal to the generator's wave-in device name, so that the device finds this mixer by name.
inline constexpr std::string_view GeneratorMixerName = "Signal generator";

// The mixer of the built-in signal generator: a backend of exactly one mixer, itself. Its lines
// are the ones a sound card's mixer would show; their controls are kept in memory only and do
// not change the generated signal.
class GeneratorMixer : public MixerBackend, public MixerDevice {
 public:
  // Where every line starts: half volume and heard, so a setting to full can be seen.
  static constexpr int32_t StartVolume = FullVolume / 2;
  static constexpr std::string_view PlaybackLineName = "Wave";
  // "Capture" as well, the line of ALSA's default mixer and of every sound-server source, so
  // that one line name in the settings fits the generator and those alike.
  static constexpr std::array<std::string_view, 4> RecordingLineNames = {"Line In", "Microphone",
                                                                         "CD", "Capture"};

  unsigned MixerCount() override { return 1; }
  // This mixer for index 0, null for any other.
  MixerDevice* Mixer(unsigned index) override;

  std::string ProductName() override { return std::string(GeneratorMixerName); }
  int DestinationCount() override { return 2; }
  std::optional<std::vector<std::string>> Connections(int destination) override;
  // False for a destination or connection that does not exist.
  bool LineVolumeGet(int destination, int connection, LineVolume& volume) override;
  // False, and nothing changed, for a connection that does not exist or a volume outside
  // 0..FullVolume; any mute but 0 mutes.
  bool LineVolumeSet(int destination, int connection, int32_t left, int32_t right,
                     int32_t mute) override;

 private:
  struct Line {
    int32_t Left = StartVolume;
    int32_t Right = StartVolume;
    int32_t Mute = 0;
  };

  // The line's controls; null when there is no such line.
  Line* Find(int destination, int connection);

  Line wave_;
  std::array<Line, RecordingLineNames.size()> recordingLines_;
};

}  // namespace mixer
