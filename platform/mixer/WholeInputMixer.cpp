/*
 * Answers from constants alone: reading fills in fixed values, and setting merely compares the
 * request with them, so no call changes any state.
 */
#include "platform/mixer/WholeInputMixer.h"

namespace mixer {

std::optional<std::vector<std::string>> WholeInputMixer::Connections(int destination) {
  // An empty list means a destination without lines, while nullopt means no such destination.
  if (destination == Playback) return std::vector<std::string>{};
  if (destination != Recording) return std::nullopt;
  return std::vector<std::string>{std::string(WholeInputLine)};
}

bool WholeInputMixer::LineVolumeGet(int destination, int connection, LineVolume& volume) {
  if (!IsLine(destination, connection)) return false;
  volume = LineVolume{FullVolume, FullVolume, 0, true, true, true, true};
  return true;
}

bool WholeInputMixer::LineVolumeSet(int destination, int connection, int32_t left,
                                    int32_t right, int32_t mute) {
  return IsLine(destination, connection) && left == FullVolume && right == FullVolume &&
         mute == 0;
}

}  // namespace mixer
