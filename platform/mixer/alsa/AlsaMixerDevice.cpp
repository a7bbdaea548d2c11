/*
 * Reads and sets the volume and mute of an ALSA control device's elements, addressed by
 * destination and position. Each access goes through Element, which rebuilds the destination's
 * list, and then through the table of ALSA calls for that direction. The first set of a line puts
 * its earlier state into saved_ and the journal, and RestoreLines writes it back. GiveBackLeft
 * does the same from a record left in the journal. Both use Write directly, so restoring is never
 * itself saved as a change.
 */
#include "platform/mixer/alsa/AlsaMixerDevice.h"

#include <alsa/asoundlib.h>

#include <sstream>
#include <utility>

#include "platform/mixer/VolumeScale.h"

namespace mixer {

namespace {

// The simple-element calls of one direction, so that playback and capture lines share one path.
struct Direction {
  // The has and joined calls answer nonzero for yes; the others return a negative number on
  // failure.
  int (*hasVolume)(snd_mixer_elem_t*);
  int (*volumeJoined)(snd_mixer_elem_t*);
  int (*hasSwitch)(snd_mixer_elem_t*);
  int (*hasChannel)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t);
  int (*volumeRange)(snd_mixer_elem_t*, long*, long*);
  int (*getVolume)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t, long*);
  int (*setVolume)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t, long);
  int (*getSwitch)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t, int*);
  int (*setSwitchAll)(snd_mixer_elem_t*, int);
};

// Entries follow the order of Direction's fields. Several fields have the same type, so two
// swapped entries would still compile.
constexpr Direction PlaybackCalls{
    snd_mixer_selem_has_playback_volume,      snd_mixer_selem_has_playback_volume_joined,
    snd_mixer_selem_has_playback_switch,      snd_mixer_selem_has_playback_channel,
    snd_mixer_selem_get_playback_volume_range, snd_mixer_selem_get_playback_volume,
    snd_mixer_selem_set_playback_volume,      snd_mixer_selem_get_playback_switch,
    snd_mixer_selem_set_playback_switch_all};

constexpr Direction CaptureCalls{
    snd_mixer_selem_has_capture_volume,      snd_mixer_selem_has_capture_volume_joined,
    snd_mixer_selem_has_capture_switch,      snd_mixer_selem_has_capture_channel,
    snd_mixer_selem_get_capture_volume_range, snd_mixer_selem_get_capture_volume,
    snd_mixer_selem_set_capture_volume,      snd_mixer_selem_get_capture_switch,
    snd_mixer_selem_set_capture_switch_all};

const Direction* CallsOf(int destination) {
  if (destination == Playback) return &PlaybackCalls;
  if (destination == Recording) return &CaptureCalls;
  return nullptr;
}

constexpr auto Left = SND_MIXER_SCHN_FRONT_LEFT;
constexpr auto Right = SND_MIXER_SCHN_FRONT_RIGHT;

// Left and right can differ only where the element has a right channel of its own.
bool IsStereo(const Direction& calls, snd_mixer_elem_t* element) {
  // The volume check comes first, so an element that has only a switch is never stereo.
  return calls.hasVolume(element) && calls.hasChannel(element, Right) &&
         !calls.volumeJoined(element);
}

}  // namespace

void AlsaMixerDevice::HandleClose::operator()(snd_mixer_t* handle) const {
  snd_mixer_close(handle);
}

AlsaMixerDevice::AlsaMixerDevice(std::string productName, std::string ctlName,
                                 LineJournal* journal)
    : productName_(std::move(productName)), ctlName_(std::move(ctlName)), journal_(journal) {
  snd_mixer_t* raw = nullptr;
  if (snd_mixer_open(&raw, 0) < 0) return;
  // Owned from here on, so the early return below closes a mixer that opened but could not be
  // attached or loaded.
  std::unique_ptr<snd_mixer_t, HandleClose> handle(raw);
  if (snd_mixer_attach(raw, ctlName_.c_str()) < 0 ||
      snd_mixer_selem_register(raw, nullptr, nullptr) < 0 || snd_mixer_load(raw) < 0) {
    return;
  }
  // Set only once every step has succeeded; IsOpen, and with it every other method, relies on
  // that.
  handle_ = std::move(handle);
}

int AlsaMixerDevice::DestinationCount() { return IsOpen() ? 2 : 0; }

std::optional<std::vector<std::string>> AlsaMixerDevice::Connections(int destination) {
  const auto elements = Elements(destination);
  if (!elements) return std::nullopt;
  std::vector<std::string> names;
  // A name's position in this list is the connection number that Element takes, so names may
  // repeat without making a line ambiguous.
  for (snd_mixer_elem_t* element : *elements) names.emplace_back(snd_mixer_selem_get_name(element));
  return names;
}

bool AlsaMixerDevice::LineVolumeGet(int destination, int connection, LineVolume& volume) {
  snd_mixer_elem_t* element = Element(destination, connection);
  if (element == nullptr) return false;
  const Direction& calls = *CallsOf(destination);

  // Filled separately and copied out at the end, so a failed read leaves the caller's volume
  // untouched.
  LineVolume read;
  read.VolumeDisabled = !calls.hasVolume(element);
  read.MuteDisabled = !calls.hasSwitch(element);
  read.Stereo = IsStereo(calls, element);
  if (read.VolumeDisabled) {
    read.Left = read.Right = FullVolume;
  } else {
    long min = 0, max = 0, left = 0, right = 0;
    if (calls.volumeRange(element, &min, &max) < 0 || calls.getVolume(element, Left, &left) < 0 ||
        calls.getVolume(element, read.Stereo ? Right : Left, &right) < 0) {
      return false;
    }
    // In a range of 0..64, an element value of 16 reads as a quarter of FullVolume.
    read.Left = FromElementVolume(left, min, max);
    read.Right = FromElementVolume(right, min, max);
  }
  if (!read.MuteDisabled) {
    int on = 0;
    if (calls.getSwitch(element, Left, &on) < 0) return false;
    // ALSA's switch is on when sound passes, the opposite of Mute.
    read.Mute = on != 0 ? 0 : 1;
  }
  read.Selected = read.Mute == 0;
  volume = read;
  return true;
}

bool AlsaMixerDevice::LineVolumeSet(int destination, int connection, int32_t left, int32_t right,
                                    int32_t mute) {
  LineVolume before;
  // Only the first set of a line saves it; a later one would record this program's own values as
  // the ones to restore. A line that cannot be read is not saved, but the write is still tried.
  if (!saved_.contains({destination, connection}) &&
      LineVolumeGet(destination, connection, before)) {
    saved_.emplace(std::pair{destination, connection}, before);
    // The record covers all lines saved so far, and is kept before the write, so a run killed
    // right after changing the line has already noted its old state.
    if (journal_ != nullptr) journal_->Keep(JournalKey(), Record());
  }
  return Write(destination, connection, left, right, mute);
}

bool AlsaMixerDevice::Write(int destination, int connection, int32_t left, int32_t right,
                            int32_t mute) {
  snd_mixer_elem_t* element = Element(destination, connection);
  if (element == nullptr || !IsValidVolume(left) || !IsValidVolume(right)) return false;
  const Direction& calls = *CallsOf(destination);
  // Each control is looked up on its own, as an element may be listed for having just one of the
  // two.
  const bool hasVolume = calls.hasVolume(element) != 0;
  const bool hasSwitch = calls.hasSwitch(element) != 0;
  // Refused before anything is written, so that a refusal leaves the line as it was.
  if (!hasVolume && (left != FullVolume || right != FullVolume)) return false;
  if (!hasSwitch && mute != 0) return false;

  if (hasVolume) {
    long min = 0, max = 0;
    if (calls.volumeRange(element, &min, &max) < 0 ||
        calls.setVolume(element, Left, ToElementVolume(left, min, max)) < 0) {
      return false;
    }
    // On a joined or mono control a write to the right channel would overwrite the left.
    if (IsStereo(calls, element) &&
        calls.setVolume(element, Right, ToElementVolume(right, min, max)) < 0) {
      return false;
    }
  }
  // Without a switch, mute is known to be 0 here, so there is nothing left to write.
  return !hasSwitch || calls.setSwitchAll(element, mute == 0 ? 1 : 0) >= 0;
}

void AlsaMixerDevice::RestoreLines() {
  if (saved_.empty()) return;
  // A line that can no longer be written does not keep the others from being restored.
  for (const auto& [line, volume] : saved_) {
    Write(line.first, line.second, volume.Left, volume.Right, volume.Mute);
  }
  // Emptied so that a later set saves the line's state afresh. The journal's record is dropped
  // only after the writes, so it is still there while they are under way.
  saved_.clear();
  if (journal_ != nullptr) journal_->Forget(JournalKey());
}

std::string AlsaMixerDevice::Record() const {
  std::string text;
  for (const auto& [line, volume] : saved_) {
    if (!text.empty()) text += ";";
    text += std::to_string(line.first) + "," + std::to_string(line.second) + "," +
            std::to_string(volume.Left) + "," + std::to_string(volume.Right) + "," +
            std::to_string(volume.Mute);
  }
  return text;
}

void AlsaMixerDevice::GiveBackLeft() {
  // A mixer that is not open returns before the journal is asked, since it could not write the
  // values back.
  if (journal_ == nullptr || !IsOpen()) return;
  const std::optional<std::string> record = journal_->TakeLeft(JournalKey());
  if (!record) return;
  std::istringstream lines(*record);
  for (std::string line; std::getline(lines, line, ';');) {
    std::istringstream fields(line);
    int destination = 0, connection = 0;
    int32_t left = 0, right = 0, mute = 0;
    char comma[4] = {};
    const bool read = static_cast<bool>(fields >> destination >> comma[0] >> connection >>
                                        comma[1] >> left >> comma[2] >> right >> comma[3] >>
                                        mute);
    // All five numbers must parse and every separator must be a comma; an entry that fails is
    // skipped and the next one is still tried.
    if (read && std::string(comma, 4) == ",,,,") {
      // Write refuses a line that is not there and a volume out of range.
      Write(destination, connection, left, right, mute);
    }
  }
}

std::optional<std::vector<snd_mixer_elem_t*>> AlsaMixerDevice::Elements(int destination) {
  const Direction* calls = CallsOf(destination);
  // Handling pending events first brings ALSA's cached values up to date and may add or remove
  // elements, so the list is built afterwards.
  if (calls == nullptr || !IsOpen() || snd_mixer_handle_events(handle_.get()) < 0) {
    return std::nullopt;
  }
  std::vector<snd_mixer_elem_t*> elements;
  for (snd_mixer_elem_t* element = snd_mixer_first_elem(handle_.get()); element != nullptr;
       element = snd_mixer_elem_next(element)) {
    // Elements without a control in this direction are left out and take no number, so one element
    // can have different connection numbers for playback and recording.
    if (calls->hasVolume(element) || calls->hasSwitch(element)) elements.push_back(element);
  }
  return elements;
}

// The pointer is looked up anew for each access and not stored, because a later round of events
// could remove the element behind it.
snd_mixer_elem_t* AlsaMixerDevice::Element(int destination, int connection) {
  const auto elements = Elements(destination);
  if (!elements || connection < 0 || connection >= static_cast<int>(elements->size())) {
    return nullptr;
  }
  return (*elements)[static_cast<size_t>(connection)];
}

}  // namespace mixer
