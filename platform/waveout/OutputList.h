#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/waveout/WaveOut.h"

namespace waveout {

// The playback devices of several backends as one list: those of the first backend added, then
// those of the next, and so on. A list is made anew whenever the devices are to be shown, so
// that a sink that came or went since is seen.
class OutputList : public WaveOutBackend {
 public:
  // Takes ownership; backend must not be null.
  void Add(std::unique_ptr<WaveOutBackend> backend) { backends_.push_back(std::move(backend)); }

  unsigned DeviceCount() override;
  std::optional<std::string> DeviceName(unsigned index) override;
  // BadDevice for an index past the end; otherwise what the owning backend answers.
  WaveOutResult Open(unsigned index, const PlayFormat& format, BufferDoneNotify notify,
                     std::unique_ptr<WaveOutDevice>& device) override;
  // The index of the device of this name; nothing when none has it.
  std::optional<unsigned> Find(const std::string& name);

 private:
  std::vector<std::unique_ptr<WaveOutBackend>> backends_;
};

}  // namespace waveout
