#pragma once

#include <memory>
#include <vector>

#include "platform/mixer/Mixer.h"
#include "platform/mixer/pulse/PulseMixerDevice.h"
#include "platform/wavein/pulse/PulseConnection.h"

namespace mixer {

// One mixer for each capture source of the sound server, in the order and with the names of
// the sound server's capture devices, so that each device finds its mixer by name. Without a
// server there are none. Each source is given back what a killed run left of it in the journal
// (which outlives the backend; null keeps nothing).
class PulseMixer : public MixerBackend {
 public:
  explicit PulseMixer(LineJournal* journal = nullptr) : journal_(journal) { Refresh(); }

  unsigned MixerCount() override { return static_cast<unsigned>(mixers_.size()); }
  MixerDevice* Mixer(unsigned index) override;
  // While the connection works, a source still there keeps its mixer, and with it the lines it
  // is to give back; a server that went away takes every mixer with it, and one that came back
  // gets a connection of its own, its sources given back what the mixers that went had set.
  void Refresh() override;

 private:
  LineJournal* journal_;
  std::unique_ptr<wavein::PulseConnection> connection_;
  std::vector<std::unique_ptr<PulseMixerDevice>> mixers_;  // after the connection they use
};

}  // namespace mixer
