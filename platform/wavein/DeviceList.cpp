/*
 * Joins several backends into one by turning a list index into a backend and its own index, then
 * passing the call on to that backend.
 */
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
  if (!found) return WaveInResult::BadDevice;
  return found->first->Open(found->second, format, std::move(notify), device);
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
