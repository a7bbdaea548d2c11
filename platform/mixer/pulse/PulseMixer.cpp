#include "platform/mixer/pulse/PulseMixer.h"

#include <chrono>

namespace mixer {
namespace {

// As for the capture devices: a server that does not answer at once is taken as absent.
constexpr auto ListingLimit = std::chrono::milliseconds(500);

}  // namespace

PulseMixer::PulseMixer() : connection_(wavein::PulseConnection::Connect(ListingLimit)) {
  if (!connection_) return;
  std::vector<wavein::PulseSource> sources;
  {
    wavein::PulseConnection::Lock lock(*connection_);
    sources = connection_->Sources().value_or(std::vector<wavein::PulseSource>{});
  }
  for (const wavein::PulseSource& source : sources) {
    mixers_.push_back(std::make_unique<PulseMixerDevice>(*connection_, source));
  }
}

MixerDevice* PulseMixer::Mixer(unsigned index) {
  return index < mixers_.size() ? mixers_[index].get() : nullptr;
}

}  // namespace mixer
