#pragma once

#include <memory>
#include <optional>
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
  // is to give back; a server that hangs leaves the mixers as they are, to give their lines back
  // once it answers again; a server that went away takes every mixer with it, and one that came
  // back gets a connection of its own, its sources given back what the mixers that went had set.
  void Refresh() override;
  // One job: the sources listed on the connection, or on a new one when the server went away.
  std::vector<ListingJob> ListingJobs() override;

 private:
  // The connection the job lists on, with what it listed; no connection without a server, and
  // no sources when it did not answer.
  struct Listing {
    std::shared_ptr<wavein::PulseConnection> connection;
    std::optional<std::vector<wavein::PulseSource>> sources;
  };

  // On the backend's thread: the connection to list on, none when a new one is to be made.
  std::shared_ptr<wavein::PulseConnection> KeptConnection();
  // Touches nothing of a backend.
  static Listing List(std::shared_ptr<wavein::PulseConnection> connection);
  void Take(Listing listing);

  LineJournal* journal_;
  // Shared with a listing on its way, which may outlive the backend.
  std::shared_ptr<wavein::PulseConnection> connection_;
  std::vector<std::unique_ptr<PulseMixerDevice>> mixers_;  // after the connection they use
};

}  // namespace mixer
