#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/wavein/WaveIn.h"

namespace wavein {

// The capture sources of the sound server (PulseAudio, or PipeWire's pulse server), listed
// when the backend is made and again on Refresh: the real inputs, then the monitors of the
// outputs, each named by its description as the desktop's sound settings show it. Without a
// server there are no devices, and finding that out takes no time worth noticing.
class PulseBackend : public WaveInBackend {
 public:
  PulseBackend() { Refresh(); }

  // A server that went away leaves no devices; one that came back lists its sources again.
  void Refresh() override;
  // One job: the whole listing, on a connection of its own.
  std::vector<ListingJob> ListingJobs() override;
  // A server that does not answer.
  std::string Unanswered() const override;

  unsigned DeviceCount() override { return static_cast<unsigned>(sources_.size()); }
  // Nothing for an index past the end.
  std::optional<std::string> DeviceName(unsigned index) override;
  // BadDevice for an index past the end, or a source that is gone or a server that no longer
  // answers; BadFormat unless the format is PCM of 16 bits with a block alignment to match.
  WaveInResult Open(unsigned index, const WaveFormat& format, BufferDoneNotify notify,
                    std::unique_ptr<WaveInDevice>& device) override;
  std::string OpenFailure() const override { return openFailure_; }
  // A server that is not running or does not answer.
  std::string Missing(const std::string&) const override { return listFailure_; }

 private:
  struct Entry {
    std::string name;        // shown in the device box
    std::string sourceName;  // what the server opens
  };
  struct Listing {
    std::vector<Entry> sources;
    std::string failure;  // why there was no server; empty when there was one
  };

  // The sources as the server has them now; touches nothing of a backend.
  static Listing List();
  void Take(Listing listing);

  std::vector<Entry> sources_;
  std::string openFailure_;
  std::string listFailure_;  // why the last listing had no server; empty when it had one
};

}  // namespace wavein
