#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mixer/LineJournal.h"
#include "platform/mixer/Mixer.h"
#include "platform/wavein/pulse/PulseConnection.h"

namespace mixer {

// The mixer of one source of the sound server, named as its capture device is. Destination
// Recording holds one connection per port of the source, by the port's description, and last
// the connection WholeSourceLine: the source as it is, its active port kept, so that one line
// name reaches every source. Destination Playback has no connections. A line's volume is the
// source's volume (both channels, 0..FullVolume scaled to the server's normal volume), its mute
// the source's mute; setting a port's line makes that port the active one.
class PulseMixerDevice : public MixerDevice {
 public:
  static constexpr std::string_view WholeSourceLine = "Capture";

  // The connection is the mixer backend's and outlives the device, as does the journal, which
  // may be null (nothing kept on disk).
  PulseMixerDevice(wavein::PulseConnection& connection, const wavein::PulseSource& source,
                   LineJournal* journal);
  // Lines not given back stay in the journal for a mixer of the same source made later.
  ~PulseMixerDevice() override;

  std::string ProductName() override { return productName_; }
  int DestinationCount() override { return 2; }
  std::optional<std::vector<std::string>> Connections(int destination) override;
  // False for a line that does not exist, a source that is gone or a server that does not
  // answer. Selected tells whether the line's port is the active one.
  bool LineVolumeGet(int destination, int connection, LineVolume& volume) override;
  // False, and nothing changed, for a line that does not exist or a volume outside
  // 0..FullVolume; false too when the server refuses or does not answer.
  bool LineVolumeSet(int destination, int connection, int32_t left, int32_t right,
                     int32_t mute) override;
  // Gives the source back the port, volume and mute it had before the first LineVolumeSet.
  void RestoreLines() override;
  // Gives the source back what a run that was killed kept of it in the journal; takes over what
  // a mixer of this run for the same source, gone with its server, was to give back.
  void GiveBackLeft();

 private:
  struct Saved {
    std::string activePort;
    pa_cvolume volume;
    bool mute;
  };

  // The journal's record of what the source had, and back.
  static std::string Record(const Saved& saved);
  static std::optional<Saved> FromRecord(const std::string& record);
  // The port behind a line of destination Recording: its name, or empty for the whole source;
  // nothing for a line that does not exist.
  std::optional<std::string> PortOf(int destination, int connection) const;
  // With the lock held: the calls that change the source; the server's answer goes to done,
  // when there is one.
  pa_operation* PortCall(const std::string& port, bool* done);
  pa_operation* VolumeCall(const pa_cvolume& volume, bool* done);
  pa_operation* MuteCall(bool mute, bool* done);
  // Waits for the call; true when the server did it.
  bool Done(pa_operation* operation, const bool& done);
  // With the lock held: puts the source as saved, without waiting for more than one limit.
  void PutBack(const Saved& saved);
  std::string JournalKey() const { return "pulse-source " + sourceName_; }

  wavein::PulseConnection& connection_;
  std::string productName_;
  std::string sourceName_;
  std::vector<wavein::PulsePort> ports_;
  std::optional<Saved> saved_;
  LineJournal* journal_;
};

}  // namespace mixer
