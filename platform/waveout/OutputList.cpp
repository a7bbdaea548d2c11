/*
 * Joins the lists of several backends into one by walking them in the order they were added. An
 * index is lowered by the count of each backend passed over until it falls inside one, which then
 * answers for it.
 */
#include "platform/waveout/OutputList.h"

namespace waveout {

unsigned OutputList::DeviceCount() {
  unsigned count = 0;
  for (const auto& backend : backends_) count += backend->DeviceCount();
  return count;
}

std::optional<std::string> OutputList::DeviceName(unsigned index) {
  for (const auto& backend : backends_) {
    const unsigned count = backend->DeviceCount();
    if (index < count) return backend->DeviceName(index);
    // With backends of 3 and 2 devices, index 4 fails 4 < 3, becomes 1 and reaches the second
    // backend's last device.
    index -= count;
  }
  return std::nullopt;
}

WaveOutResult OutputList::Open(unsigned index, const PlayFormat& format, BufferDoneNotify notify,
                               std::unique_ptr<WaveOutDevice>& device) {
  for (const auto& backend : backends_) {
    const unsigned count = backend->DeviceCount();
    if (index < count) return backend->Open(index, format, std::move(notify), device);
    index -= count;
  }
  return WaveOutResult::BadDevice;
}

std::optional<unsigned> OutputList::Find(const std::string& name) {
  for (unsigned i = 0, count = DeviceCount(); i < count; ++i) {
    // The first match wins: a later device of the same name is not found.
    if (DeviceName(i) == name) return i;
  }
  return std::nullopt;
}

}  // namespace waveout
