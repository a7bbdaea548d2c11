/*
 * Acts as both the backend and its single mixer, with the line controls held in the object itself.
 * Reading and setting both go through Find, which turns a destination and connection into a
 * pointer to the stored line, or null when the pair names none.
 */
#include "platform/mixer/generator/GeneratorMixer.h"

#include "platform/mixer/VolumeScale.h"

namespace mixer {

MixerDevice* GeneratorMixer::Mixer(unsigned index) { return index == 0 ? this : nullptr; }

std::optional<std::vector<std::string>> GeneratorMixer::Connections(int destination) {
  if (destination == Playback) return std::vector{std::string(PlaybackLineName)};
  if (destination == Recording) {
    return std::vector<std::string>(RecordingLineNames.begin(), RecordingLineNames.end());
  }
  return std::nullopt;
}

bool GeneratorMixer::LineVolumeGet(int destination, int connection, LineVolume& volume) {
  const Line* line = Find(destination, connection);
  if (line == nullptr) return false;
  // Starts from the defaults, which leave both disabled flags false: each line here has a volume
  // and a mute.
  volume = LineVolume{};
  volume.Left = line->Left;
  volume.Right = line->Right;
  volume.Mute = line->Mute;
  volume.Stereo = true;
  volume.Selected = line->Mute == 0;
  return true;
}

bool GeneratorMixer::LineVolumeSet(int destination, int connection, int32_t left, int32_t right,
                                   int32_t mute) {
  Line* line = Find(destination, connection);
  if (line == nullptr || !IsValidVolume(left) || !IsValidVolume(right)) return false;
  *line = Line{left, right, mute != 0 ? 1 : 0};
  return true;
}

GeneratorMixer::Line* GeneratorMixer::Find(int destination, int connection) {
  if (destination == Playback && connection == 0) return &wave_;
  // The array is sized from RecordingLineNames, so a connection is the same position in both.
  if (destination == Recording && connection >= 0 &&
      connection < static_cast<int>(recordingLines_.size())) {
    return &recordingLines_[static_cast<size_t>(connection)];
  }
  return nullptr;
}

}  // namespace mixer
