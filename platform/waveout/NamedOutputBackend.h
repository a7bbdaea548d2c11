#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/waveout/WaveOut.h"

namespace waveout {

// A backend whose devices are listed once, when it is made: each by the name the device box
// shows and the name its sound system opens it by.
class NamedOutputBackend : public WaveOutBackend {
 public:
  unsigned DeviceCount() override { return static_cast<unsigned>(entries_.size()); }
  std::optional<std::string> DeviceName(unsigned index) override;
  // BadDevice for an index past the end; else what OpenEntry answers.
  WaveOutResult Open(unsigned index, const PlayFormat& format, BufferDoneNotify notify,
                     std::unique_ptr<WaveOutDevice>& device) final;

 protected:
  struct Entry {
    std::string name;        // shown in the device box
    std::string systemName;  // what the sound system opens
  };
  // Opens the device of the entry, with the answers of WaveOutBackend::Open.
  virtual WaveOutResult OpenEntry(const Entry& entry, const PlayFormat& format,
                                  BufferDoneNotify notify,
                                  std::unique_ptr<WaveOutDevice>& device) = 0;

  std::vector<Entry> entries_;
};

}  // namespace waveout
