#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The mixer interface: a list of mixers, each with destinations (0 playback, 1 recording) whose
// connections are the source lines by name, and the volume and mute of one connection.
namespace mixer {

inline constexpr int Playback = 0;
inline constexpr int Recording = 1;

inline constexpr int32_t FullVolume = 65535;

// The state of one connection's controls. Volumes run from 0 to FullVolume whatever the
// hardware's own range; Mute 0 means the line is heard (captured).
struct LineVolume {
  int32_t Left = 0;
  int32_t Right = 0;
  int32_t Mute = 0;
  bool VolumeDisabled = false;  // the line has no volume control
  bool MuteDisabled = false;    // the line has no mute (capture switch)
  bool Stereo = false;
  bool Selected = false;
};

// One mixer device. A mixer that cannot be opened reports no destinations.
class MixerDevice {
 public:
  virtual ~MixerDevice() = default;
  virtual std::string ProductName() = 0;
  virtual int DestinationCount() = 0;
  // The names of a destination's connections, in order; nothing when the destination is absent.
  virtual std::optional<std::vector<std::string>> Connections(int destination) = 0;
  // True when the connection's controls were read into volume.
  virtual bool LineVolumeGet(int destination, int connection, LineVolume& volume) = 0;
  // True when the connection now has these volumes and this mute.
  virtual bool LineVolumeSet(int destination, int connection, int32_t left, int32_t right,
                             int32_t mute) = 0;
  // Gives every line whose volume this mixer set back the volume, mute and active port it had
  // before the first set; called when the program ends, so that a desktop's microphone is not
  // left at full volume. A mixer whose lines are nobody else's keeps this empty.
  virtual void RestoreLines() {}
};

// Lists mixers anew away from the thread that uses them, as the wave-in devices are listed: the
// job runs on any thread and touches nothing of its backend, which may be gone before it ends;
// what it returns puts the new list in place, run on the backend's own thread while it lives.
using ListingJob = std::function<std::function<void()>()>;

// A source of mixers. Indices run from 0 to MixerCount() - 1.
class MixerBackend {
 public:
  virtual ~MixerBackend() = default;
  virtual unsigned MixerCount() = 0;
  // The mixer with this index, owned by the backend; null for an index past the end.
  virtual MixerDevice* Mixer(unsigned index) = 0;
  // Lists the mixers anew, as the wave-in devices are: a mixer that came appears, one that left
  // is gone, and the indices may change. A backend whose mixers never change lists nothing.
  virtual void Refresh() {}
  // Refresh in jobs that may run side by side, their results put in place in the order of the
  // jobs; one that refreshes in its result, for a backend whose listing takes no time.
  virtual std::vector<ListingJob> ListingJobs() {
    return {[this] { return std::function<void()>([this] { Refresh(); }); }};
  }
};

}  // namespace mixer
