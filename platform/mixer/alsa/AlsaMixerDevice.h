#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/mixer/LineJournal.h"
#include "platform/mixer/Mixer.h"

typedef struct _snd_mixer snd_mixer_t;
typedef struct _snd_mixer_elem snd_mixer_elem_t;

namespace mixer {

// One ALSA mixer, over the simple elements of one control device. Destination Playback holds
// the elements with a playback volume or switch, destination Recording those with a capture
// volume or switch, each by element name in ALSA's order. A line's volume is the element's
// volume of that direction scaled to 0..FullVolume, its mute the switch of that direction
// turned off. Every call first takes in what others changed meanwhile (another program, the
// sound server), so what it reads is current.
class AlsaMixerDevice : public MixerDevice {
 public:
  // Opens the mixer of control device ctlName ("hw:0", "default"). One that does not open has
  // no destinations. The journal outlives the device; null keeps nothing on disk.
  AlsaMixerDevice(std::string productName, std::string ctlName, LineJournal* journal = nullptr);

  bool IsOpen() const { return handle_ != nullptr; }

  std::string ProductName() override { return productName_; }
  // 2 when open, else 0.
  int DestinationCount() override;
  // Nothing for a destination that does not exist or a mixer that no longer answers.
  std::optional<std::vector<std::string>> Connections(int destination) override;
  // False when the line does not exist or its controls cannot be read. A line without a volume
  // control reads as full, one without a switch as heard.
  bool LineVolumeGet(int destination, int connection, LineVolume& volume) override;
  // False when the line does not exist, a volume is outside 0..FullVolume, ALSA refuses a write,
  // or the line lacks the control that the values ask for: a line without a volume control
  // takes only FullVolume, one without a switch only mute 0. A mono control follows left.
  bool LineVolumeSet(int destination, int connection, int32_t left, int32_t right,
                     int32_t mute) override;
  // Sets every line that LineVolumeSet changed back to what LineVolumeGet read before.
  void RestoreLines() override;
  // Sets back the lines that a run that was killed kept of this control device in the journal.
  void GiveBackLeft();

 private:
  struct HandleClose {
    void operator()(snd_mixer_t* handle) const;
  };

  // LineVolumeSet without keeping what the line had.
  bool Write(int destination, int connection, int32_t left, int32_t right, int32_t mute);
  // The elements of a destination, in order, after taking in pending changes; nothing when the
  // destination does not exist or the mixer fails.
  std::optional<std::vector<snd_mixer_elem_t*>> Elements(int destination);
  // The element behind a line; null when there is none.
  snd_mixer_elem_t* Element(int destination, int connection);

  // The journal's record of the lines saved: "DESTINATION,CONNECTION,LEFT,RIGHT,MUTE;...".
  std::string Record() const;
  std::string JournalKey() const { return "alsa-control " + ctlName_; }

  std::string productName_;
  std::string ctlName_;
  LineJournal* journal_;
  std::unique_ptr<snd_mixer_t, HandleClose> handle_;
  // By destination and connection, the controls of each line before the first set.
  std::map<std::pair<int, int>, LineVolume> saved_;
};

}  // namespace mixer
