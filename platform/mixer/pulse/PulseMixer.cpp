#include "platform/mixer/pulse/PulseMixer.h"

#include <algorithm>
#include <chrono>

namespace mixer {
namespace {

// As for the capture devices: a server that does not answer at once is taken as absent.
constexpr auto ListingLimit = std::chrono::milliseconds(500);

}  // namespace

void PulseMixer::Refresh() {
  if (connection_ && !connection_->Ready()) {
    mixers_.clear();
    connection_.reset();
  }
  if (!connection_) connection_ = wavein::PulseConnection::Connect(ListingLimit);
  if (!connection_) return;
  std::vector<wavein::PulseSource> sources;
  {
    wavein::PulseConnection::Lock lock(*connection_);
    sources = connection_->Sources(ListingLimit).value_or(std::vector<wavein::PulseSource>{});
  }
  std::vector<std::unique_ptr<PulseMixerDevice>> listed;
  for (const wavein::PulseSource& source : sources) {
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
