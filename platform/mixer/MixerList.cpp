/*
 * Presents several backends as one flat sequence, with the vector's order fixing the numbering;
 * counting, lookup and refreshing each walk it from the front.
 */
#include "platform/mixer/MixerList.h"

namespace mixer {

void MixerList::Add(std::unique_ptr<MixerBackend> backend) {
  backends_.push_back(std::move(backend));
}

unsigned MixerList::MixerCount() {
  unsigned count = 0;
  for (const auto& backend : backends_) count += backend->MixerCount();
  return count;
}

void MixerList::Refresh() {
  // The first call does the listing and returns a function; the second call runs that.
  for (const ListingJob& job : ListingJobs()) job()();
}

std::vector<ListingJob> MixerList::ListingJobs() {
  std::vector<ListingJob> jobs;
  for (const auto& backend : backends_) {
    for (ListingJob& job : backend->ListingJobs()) jobs.push_back(std::move(job));
  }
  return jobs;
}

MixerDevice* MixerList::Mixer(unsigned index) {
  for (const auto& backend : backends_) {
    const unsigned count = backend->MixerCount();
    // With backends of 2 and 3 mixers, index 3 becomes 1, the second backend's middle mixer.
    if (index < count) return backend->Mixer(index);
    index -= count;
  }
  return nullptr;
}

}  // namespace mixer
