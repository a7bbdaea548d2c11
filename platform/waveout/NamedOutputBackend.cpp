/*
 * Finds a device by its index in entries_, the list that a derived backend fills, and passes the
 * entry on to that backend's OpenEntry. An index past the end stops here, so OpenEntry gets only
 * listed entries.
 */
#include "platform/waveout/NamedOutputBackend.h"

#include <utility>

namespace waveout {

std::optional<std::string> NamedOutputBackend::DeviceName(unsigned index) {
  if (index >= entries_.size()) return std::nullopt;
  return entries_[index].name;
}

WaveOutResult NamedOutputBackend::Open(unsigned index, const PlayFormat& format,
                                       BufferDoneNotify notify,
                                       std::unique_ptr<WaveOutDevice>& device) {
  if (index >= entries_.size()) return WaveOutResult::BadDevice;
  return OpenEntry(entries_[index], format, std::move(notify), device);
}

}  // namespace waveout
