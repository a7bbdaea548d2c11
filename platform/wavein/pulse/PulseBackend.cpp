/*
 * Keeps a snapshot of the sound server's capture sources and opens devices by their index in it.
 * List gathers a snapshot on a short-lived connection without touching the backend, and Take
 * stores it, so the waiting can be done apart from the change of state. An index is meaningful
 * only until the next Take replaces the list.
 */
#include "platform/wavein/pulse/PulseBackend.h"

#include <chrono>
#include <utility>

#include "platform/wavein/pulse/PulseConnection.h"
#include "platform/wavein/pulse/PulseDevice.h"

namespace wavein {
namespace {

// A server that is not there answers at once; one that is, within a few milliseconds. A
// slower one is taken as absent rather than delay the program's start.
constexpr auto ListingLimit = std::chrono::milliseconds(500);

}  // namespace

void PulseBackend::Refresh() { Take(List()); }

std::vector<ListingJob> PulseBackend::ListingJobs() {
  // The outer function does the waiting and changes no member; the function it returns stores the
  // result and needs the backend still alive.
  return {[this] {
    return std::function<void()>([this, listing = List()]() mutable { Take(std::move(listing)); });
  }};
}

std::string PulseBackend::Unanswered() const {
  // This compares the text, since listFailure_ is a std::string.
  return listFailure_ == PulseConnection::NoAnswer ? listFailure_ : std::string();
}

PulseBackend::Listing PulseBackend::List() {
  Listing listing;
  const std::unique_ptr<PulseConnection> connection =
      PulseConnection::Connect(ListingLimit, &listing.failure);
  if (!connection) return listing;
  // Declared after the connection so that it is released first: the connection's destructor needs
  // the loop's lock on another thread.
  PulseConnection::Lock lock(*connection);
  for (const PulseSource& source :
       connection->Sources(ListingLimit).value_or(std::vector<PulseSource>{})) {
    listing.sources.push_back({source.description, source.name});
  }
  return listing;
}

void PulseBackend::Take(Listing listing) {
  sources_ = std::move(listing.sources);
  listFailure_ = std::move(listing.failure);
}

std::optional<std::string> PulseBackend::DeviceName(unsigned index) {
  if (index >= sources_.size()) return std::nullopt;
  return sources_[index].name;
}

WaveInResult PulseBackend::Open(unsigned index, const WaveFormat& format, BufferDoneNotify notify,
                                std::unique_ptr<WaveInDevice>& device) {
  // Cleared first so that a reason left by an earlier attempt is not reported for this one.
  openFailure_.clear();
  if (index >= sources_.size()) return WaveInResult::BadDevice;
  // The server's own limits besides.
  if (!IsInterleavedPcm16(format) || format.channels > PA_CHANNELS_MAX ||
      format.samplesPerSec > PA_RATE_MAX) {
    return WaveInResult::BadFormat;
  }
  return PulseDevice::Open(sources_[index].sourceName, sources_[index].name, format.channels,
                           format.samplesPerSec, std::move(notify), device, openFailure_);
}

}  // namespace wavein
