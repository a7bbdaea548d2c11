#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/wavein/WaveIn.h"

namespace wavein {

// All devices of several backends as one list: the devices of the first backend added, then
// those of the next, and so on. Counts are asked anew on every call, so a backend whose devices
// come and go shifts the indices of the backends after it.
class DeviceList : public WaveInBackend {
 public:
  // Takes ownership; backend must not be null.
  void Add(std::unique_ptr<WaveInBackend> backend);

  unsigned DeviceCount() override;
  // Nothing for an index past the end.
  std::optional<std::string> DeviceName(unsigned index) override;
  // BadDevice for an index past the end; otherwise what the owning backend answers.
  WaveInResult Open(unsigned index, const WaveFormat& format, BufferDoneNotify notify,
                    std::unique_ptr<WaveInDevice>& device) override;
  // What the backend of the last Open said.
  std::string OpenFailure() const override;
  // Every backend's jobs; a device keeps its owner while it is not listed, however many
  // listings it misses: the backend that listed it last knows best why it is gone.
  std::vector<ListingJob> ListingJobs() override;
  void Refresh() override;
  // The first backend's that has something to say.
  std::string Unanswered() const override;
  // What the backend that listed a device of this name last says.
  std::string Missing(const std::string& name) const override;

 private:
  // The backend that holds the device with this list index, and its index there.
  std::optional<std::pair<WaveInBackend*, unsigned>> Locate(unsigned index);

  std::vector<std::unique_ptr<WaveInBackend>> backends_;
  const WaveInBackend* lastOpened_ = nullptr;
  std::map<std::string, const WaveInBackend*> formerOwners_;  // by device name
};

}  // namespace wavein
