#include "platform/mixer/pulse/PulseMixer.h"

#include <algorithm>
#include <chrono>

namespace mixer {
namespace {

// As for the capture devices: a server that does not answer at once is taken as absent.
constexpr auto ListingLimit = std::chrono::milliseconds(500);

}  // namespace

void PulseMixer::Refresh() { Take(List(KeptConnection())); }

std::vector<ListingJob> PulseMixer::ListingJobs() {
  return {[this, connection = KeptConnection()] {
    return std::function<void()>(
        [this, listing = List(connection)]() mutable { Take(std::move(listing)); });
  }};
}

std::shared_ptr<wavein::PulseConnection> PulseMixer::KeptConnection() {
  if (connection_ && !connection_->Ready()) {
    mixers_.clear();
    connection_.reset();
  }
  return connection_;
}

PulseMixer::Listing PulseMixer::List(std::shared_ptr<wavein::PulseConnection> connection) {
  if (!connection) connection = wavein::PulseConnection::Connect(ListingLimit);
  if (!connection) return {};
  Listing listing{std::move(connection), {}};
  wavein::PulseConnection::Lock lock(*listing.connection);
  listing.sources = listing.connection->Sources(ListingLimit);
  return listing;
}

// A listing made on a connection other than the one in use (the server went away meanwhile, or
// came back) is of no use to the mixers of either.
void PulseMixer::Take(Listing listing) {
  if (!listing.connection) return;
  if (!connection_) connection_ = listing.connection;
  if (listing.connection != connection_ || !listing.sources) return;
  std::vector<std::unique_ptr<PulseMixerDevice>> listed;
  for (const wavein::PulseSource& source : *listing.sources) {
    const auto kept = std::find_if(mixers_.begin(), mixers_.end(), [&](const auto& mixer) {
      return mixer && mixer->ProductName() == source.description;
    });
    if (kept != mixers_.end()) {
      listed.push_back(std::move(*kept));
      continue;
    }
    listed.push_back(std::make_unique<PulseMixerDevice>(*connection_, source, journal_));
    listed.back()->GiveBackLeft();
  }
  mixers_ = std::move(listed);
}

MixerDevice* PulseMixer::Mixer(unsigned index) {
  return index < mixers_.size() ? mixers_[index].get() : nullptr;
}

}  // namespace mixer
