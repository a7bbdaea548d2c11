#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/mixer/Mixer.h"

// A mixer for tests: the product name and destinations a test gives, a volume store per
// connection, and volume calls that fail when the test says so.
class ScriptedMixer : public mixer::MixerDevice {
 public:
  // destinations[d] are the connection names of destination d.
  ScriptedMixer(std::string productName, std::vector<std::vector<std::string>> destinations);

  std::string ProductName() override;
  int DestinationCount() override;
  std::optional<std::vector<std::string>> Connections(int destination) override;
  // False for a connection that does not exist or while a failure is planned.
  bool LineVolumeGet(int destination, int connection, mixer::LineVolume& volume) override;
  bool LineVolumeSet(int destination, int connection, int32_t left, int32_t right,
                     int32_t mute) override;
  // Puts back what each line had before its first successful LineVolumeSet.
  void RestoreLines() override;

  // Like a mixer that could not be opened.
  void RemoveDestinations() { destinations_.clear(); }
  void FailLineVolumeGet(bool fail) { failGet_ = fail; }
  void FailLineVolumeSet(bool fail) { failSet_ = fail; }

  // The stored controls of a connection; every connection starts with LineVolume{}.
  mixer::LineVolume Volume(int destination, int connection) const;
  void SetVolume(int destination, int connection, const mixer::LineVolume& volume);
  // Successful LineVolumeSet calls so far.
  int VolumeSets() const { return volumeSets_; }

 private:
  bool Exists(int destination, int connection) const;

  std::string productName_;
  std::vector<std::vector<std::string>> destinations_;
  std::map<std::pair<int, int>, mixer::LineVolume> volumes_;
  std::map<std::pair<int, int>, mixer::LineVolume> saved_;
  bool failGet_ = false;
  bool failSet_ = false;
  int volumeSets_ = 0;
};

// The mixers of a test, in the order they were added.
class ScriptedMixerBackend : public mixer::MixerBackend {
 public:
  ScriptedMixer& Add(std::string productName,
                     std::vector<std::vector<std::string>> destinations);

  unsigned MixerCount() override;
  mixer::MixerDevice* Mixer(unsigned index) override;
  ScriptedMixer& At(unsigned index) { return *mixers_.at(index); }

 private:
  std::vector<std::unique_ptr<ScriptedMixer>> mixers_;
};
