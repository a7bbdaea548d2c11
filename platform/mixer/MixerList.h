#pragma once

#include <memory>
#include <vector>

#include "platform/mixer/Mixer.h"

namespace mixer {

// The mixers of several backends as one list: those of the first backend added, then those of
// the next, and so on. Counts are asked anew on every call, so a backend whose mixers come and
// go shifts the indices of the backends after it.
class MixerList : public MixerBackend {
 public:
  // Takes ownership; backend must not be null.
  void Add(std::unique_ptr<MixerBackend> backend);

  unsigned MixerCount() override;
  MixerDevice* Mixer(unsigned index) override;
  void Refresh() override;
  // Every backend's jobs.
  std::vector<ListingJob> ListingJobs() override;

 private:
  std::vector<std::unique_ptr<MixerBackend>> backends_;
};

}  // namespace mixer
