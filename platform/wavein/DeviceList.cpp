#include "platform/wavein/DeviceList.h"

namespace wavein {

void DeviceList::Add(std::unique_ptr<WaveInBackend> backend) {
  backends_.push_back(std::move(backend));
}

unsigned DeviceList::DeviceCount() {
  unsigned count = 0;
  for (const auto& backend : backends_) count += backend->DeviceCount();
  return count;
}

std::optional<std::string> DeviceList::DeviceName(unsigned index) {
  const auto found = Locate(index);
  if (!found) return std::nullopt;
  return found->first->DeviceName(found->second);
}

WaveInResult DeviceList::Open(unsigned index, const WaveFormat& format, BufferDoneNotify notify,
                              std::unique_ptr<WaveInDevice>& device) {
  const auto found = Locate(index);
  lastOpened_ = found ? found->first : nullptr;
  if (!found) return WaveInResult::BadDevice;
  return found->first->Open(found->second, format, std::move(notify), device);
}

std::string DeviceList::OpenFailure() const {
  return lastOpened_ != nullptr ? lastOpened_->OpenFailure() : std::string();
}

std::vector<ListingJob> DeviceList::ListingJobs() {
  std::vector<ListingJob> jobs;
  for (const auto& backend : backends_) {
    for (ListingJob& job : backend->ListingJobs()) {
      jobs.push_back([this, owner = backend.get(), job = std::move(job)] {
        return std::function<void()>([this, owner, result = job()] {
          for (unsigned i = 0; i < owner->DeviceCount(); ++i) {
            if (const auto name = owner->DeviceName(i)) formerOwners_[*name] = owner;
          }
          result();
        });
      });
    }
  }
  return jobs;
}

void DeviceList::Refresh() {
  for (const ListingJob& job : ListingJobs()) job()();
}

std::string DeviceList::Unanswered() const {
  for (const auto& backend : backends_) {
    if (std::string why = backend->Unanswered(); !why.empty()) return why;
  }
  return {};
}

std::string DeviceList::Missing(const std::string& name) const {
  const auto owner = formerOwners_.find(name);
  return owner != formerOwners_.end() ? owner->second->Missing(name) : std::string();
}

// Takes each backend's count off the index until it fits: with counts 2 and 3, index 3 becomes 1
// in the second backend, and index 5 finds nothing.
std::optional<std::pair<WaveInBackend*, unsigned>> DeviceList::Locate(unsigned index) {
  for (const auto& backend : backends_) {
    const unsigned count = backend->DeviceCount();
    if (index < count) return std::pair{backend.get(), index};
    index -= count;
  }
  return std::nullopt;
}

}  // namespace wavein
