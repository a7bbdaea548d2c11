/*
 * Keeps line volumes in memory, keyed by destination and connection. A get or set first checks for
 * a planned failure, then that the line exists, and only then touches the store. The first
 * successful set of a line also saves the volume it had, which RestoreLines puts back.
 */
#include "tests/support/ScriptedMixer.h"

ScriptedMixer::ScriptedMixer(std::string productName,
                             std::vector<std::vector<std::string>> destinations)
    : productName_(std::move(productName)), destinations_(std::move(destinations)) {}

std::string ScriptedMixer::ProductName() { return productName_; }

int ScriptedMixer::DestinationCount() { return static_cast<int>(destinations_.size()); }

std::optional<std::vector<std::string>> ScriptedMixer::Connections(int destination) {
  if (destination < 0 || destination >= DestinationCount()) return std::nullopt;
  return destinations_[destination];
}

// The destination is checked before it indexes destinations_, so the order of the conditions
// matters.
bool ScriptedMixer::Exists(int destination, int connection) const {
  return destination >= 0 && destination < static_cast<int>(destinations_.size()) &&
         connection >= 0 && connection < static_cast<int>(destinations_[destination].size());
}

bool ScriptedMixer::LineVolumeGet(int destination, int connection, mixer::LineVolume& volume) {
  if (failGet_ || !Exists(destination, connection)) return false;
  volume = Volume(destination, connection);
  return true;
}

bool ScriptedMixer::LineVolumeSet(int destination, int connection, int32_t left, int32_t right,
                                  int32_t mute) {
  if (failSet_ || !Exists(destination, connection)) return false;
  mixer::LineVolume& stored = volumes_[{destination, connection}];
  // try_emplace keeps an entry that is already there: a line at 3 that is set to 5 and then 9
  // still has 3 saved. It must come before the writes below, as stored refers to the live entry.
  saved_.try_emplace({destination, connection}, stored);
  stored.Left = left;
  stored.Right = right;
  stored.Mute = mute;
  ++volumeSets_;
  return true;
}

void ScriptedMixer::RestoreLines() {
  for (const auto& [line, volume] : saved_) volumes_[line] = volume;
  // With nothing saved, the next set of a line saves its volume afresh.
  saved_.clear();
}

mixer::LineVolume ScriptedMixer::Volume(int destination, int connection) const {
  const auto found = volumes_.find({destination, connection});
  return found == volumes_.end() ? mixer::LineVolume{} : found->second;
}

void ScriptedMixer::SetVolume(int destination, int connection, const mixer::LineVolume& volume) {
  // Neither saved nor counted, so a later RestoreLines overwrites it if the line has a saved
  // volume.
  volumes_[{destination, connection}] = volume;
}

ScriptedMixer& ScriptedMixerBackend::Add(std::string productName,
                                         std::vector<std::vector<std::string>> destinations) {
  mixers_.push_back(
      std::make_unique<ScriptedMixer>(std::move(productName), std::move(destinations)));
  return *mixers_.back();
}

unsigned ScriptedMixerBackend::MixerCount() { return static_cast<unsigned>(mixers_.size()); }

mixer::MixerDevice* ScriptedMixerBackend::Mixer(unsigned index) {
  return index < mixers_.size() ? mixers_[index].get() : nullptr;
}
