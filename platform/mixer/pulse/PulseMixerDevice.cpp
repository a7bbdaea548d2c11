#include "platform/mixer/pulse/PulseMixerDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <utility>

#include "platform/mixer/VolumeScale.h"

namespace mixer {
namespace {

using wavein::PulseConnection;

// How long the end of the program waits for a server to give the lines back.
constexpr std::chrono::milliseconds RestoreLimit(250);

// The callback that stores the server's answer where one is wanted.
pa_context_success_cb_t Outcome(bool* done) {
  // PulseAudio accepts a null success callback and still carries out the request; RestoreLines
  // uses this, as it reads no results.
  return done != nullptr ? PulseConnection::StoreSuccess : nullptr;
}

pa_volume_t ToServerVolume(int32_t volume) {
  // Computed in double because the product with PA_VOLUME_NORM (65536) can exceed 32 bits.
  // FullVolume gives exactly PA_VOLUME_NORM; a negative volume would wrap in the cast, so callers
  // check the range first.
  return static_cast<pa_volume_t>(
      std::lround(static_cast<double>(volume) * PA_VOLUME_NORM / FullVolume));
}

// Above normal (the server allows up to 150 % and more) reads as full.
int32_t FromServerVolume(pa_volume_t volume) {
  // A source at 150 % (98304) scales to one and a half times FullVolume and is cut to FullVolume;
  // writing that reading back therefore lowers the source to 100 %.
  const long scaled = std::lround(static_cast<double>(volume) * FullVolume / PA_VOLUME_NORM);
  return static_cast<int32_t>(std::min<long>(scaled, FullVolume));
}

enum class Side { Left, Right, Neither };

Side SideOf(pa_channel_position_t position) {
  switch (position) {
    case PA_CHANNEL_POSITION_FRONT_LEFT:
    case PA_CHANNEL_POSITION_REAR_LEFT:
    case PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER:
    case PA_CHANNEL_POSITION_SIDE_LEFT:
    case PA_CHANNEL_POSITION_TOP_FRONT_LEFT:
    case PA_CHANNEL_POSITION_TOP_REAR_LEFT:
      return Side::Left;
    case PA_CHANNEL_POSITION_FRONT_RIGHT:
    case PA_CHANNEL_POSITION_REAR_RIGHT:
    case PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER:
    case PA_CHANNEL_POSITION_SIDE_RIGHT:
    case PA_CHANNEL_POSITION_TOP_FRONT_RIGHT:
    case PA_CHANNEL_POSITION_TOP_REAR_RIGHT:
      return Side::Right;
    default:
      return Side::Neither;
  }
}

// Left to the left channels, right to the right ones, their mean to any other (mono, centre).
pa_cvolume VolumeFor(const pa_channel_map& map, int32_t left, int32_t right) {
  pa_cvolume volume;
  pa_cvolume_init(&volume);
  volume.channels = map.channels;
  for (uint8_t c = 0; c < map.channels; ++c) {
    const Side side = SideOf(map.map[c]);
    // With front left, front right and centre channels, left 100 and right 50 give 100, 50 and 75.
    const int32_t value = side == Side::Left    ? left
                          : side == Side::Right ? right
                                                : (left + right) / 2;
    volume.values[c] = ToServerVolume(value);
  }
  return volume;
}

}  // namespace

// "MUTE CHANNELS VOLUME... PORT": the port last, as it may hold blanks.
std::string PulseMixerDevice::Record(const Saved& saved) {
  std::string text = std::to_string(saved.mute ? 1 : 0) + " " +
                     std::to_string(saved.volume.channels);
  for (uint8_t c = 0; c < saved.volume.channels; ++c) {
    text += " " + std::to_string(saved.volume.values[c]);
  }
  return text + " " + saved.activePort;
}

std::optional<PulseMixerDevice::Saved> PulseMixerDevice::FromRecord(const std::string& record) {
  std::istringstream in(record);
  int mute = 0;
  unsigned channels = 0;
  if (!(in >> mute >> channels) || channels == 0 || channels > PA_CHANNELS_MAX) {
    return std::nullopt;
  }
  Saved saved{{}, {}, mute != 0};
  pa_cvolume_init(&saved.volume);
  saved.volume.channels = static_cast<uint8_t>(channels);
  for (unsigned c = 0; c < channels; ++c) {
    uint32_t value = 0;
    if (!(in >> value) || value > PA_VOLUME_MAX) return std::nullopt;
    saved.volume.values[c] = value;
  }
  if (in.get() == ' ') std::getline(in, saved.activePort);
  return saved;
}

PulseMixerDevice::PulseMixerDevice(PulseConnection& connection,
                                   const wavein::PulseSource& source, LineJournal* journal)
    : connection_(connection),
      productName_(source.description),
      sourceName_(source.name),
      ports_(source.ports),
      journal_(journal) {}

PulseMixerDevice::~PulseMixerDevice() {
  if (saved_ && journal_ != nullptr) journal_->Release(JournalKey());
}

std::optional<std::vector<std::string>> PulseMixerDevice::Connections(int destination) {
  // An empty list says that the destination exists without lines; nullopt says that there is no
  // such destination.
  if (destination == Playback) return std::vector<std::string>{};
  if (destination != Recording) return std::nullopt;
  std::vector<std::string> names;
  for (const wavein::PulsePort& port : ports_) names.push_back(port.description);
  names.emplace_back(WholeSourceLine);
  return names;
}

std::optional<std::string> PulseMixerDevice::PortOf(int destination, int connection) const {
  if (destination != Recording || connection < 0 ||
      connection > static_cast<int>(ports_.size())) {
    return std::nullopt;
  }
  // The number just past the ports is the whole source, matching the order in Connections: with
  // two ports, 0 and 1 are ports, 2 is the whole source and 3 is refused.
  if (connection == static_cast<int>(ports_.size())) return std::string();
  return ports_[static_cast<size_t>(connection)].name;
}

bool PulseMixerDevice::LineVolumeGet(int destination, int connection, LineVolume& volume) {
  const std::optional<std::string> port = PortOf(destination, connection);
  if (!port) return false;
  PulseConnection::Lock lock(connection_);
  const std::optional<wavein::PulseSource> source = connection_.Source(sourceName_);
  // Without channels, values[0] would hold no volume to report.
  if (!source || source->volume.channels == 0) return false;
  LineVolume read;
  read.Stereo = source->volume.channels >= 2;
  read.Left = FromServerVolume(source->volume.values[0]);
  // A mono source reports its single channel for both sides.
  read.Right = FromServerVolume(source->volume.values[read.Stereo ? 1 : 0]);
  read.Mute = source->mute ? 1 : 0;
  read.Selected = port->empty() || *port == source->activePort;
  // Assigned only here, so the caller's volume is untouched on failure.
  volume = read;
  return true;
}

bool PulseMixerDevice::LineVolumeSet(int destination, int connection, int32_t left,
                                     int32_t right, int32_t mute) {
  const std::optional<std::string> port = PortOf(destination, connection);
  if (!port || !IsValidVolume(left) || !IsValidVolume(right)) return false;
  PulseConnection::Lock lock(connection_);
  const std::optional<wavein::PulseSource> source = connection_.Source(sourceName_);
  if (!source) return false;
  if (!saved_) {
    saved_ = Saved{source->activePort, source->volume, source->mute};
    if (journal_ != nullptr) journal_->Keep(JournalKey(), Record(*saved_));
  }
  // The port first: the server may give a port a volume of its own when it becomes active.
  bool portSet = false, volumeSet = false, muteSet = false;
  if (!port->empty() && *port != source->activePort && !Done(PortCall(*port, &portSet), portSet)) {
    return false;
  }
  return Done(VolumeCall(VolumeFor(source->channelMap, left, right), &volumeSet), volumeSet) &&
         Done(MuteCall(mute != 0, &muteSet), muteSet);
}

void PulseMixerDevice::RestoreLines() {
  if (!saved_) return;
  PulseConnection::Lock lock(connection_);
  PutBack(*std::exchange(saved_, std::nullopt));
  if (journal_ != nullptr) journal_->Forget(JournalKey());
}

// A source back with its restarted server may still be in use: what the mixer that went with
// the server was to give back is this one's to give back when the source is left. What a killed
// run set is given back at once.
void PulseMixerDevice::GiveBackLeft() {
  if (journal_ == nullptr) return;
  if (const std::optional<std::string> released = journal_->TakeReleased(JournalKey())) {
    saved_ = FromRecord(*released);
    if (!saved_) journal_->Forget(JournalKey());
    return;
  }
  const std::optional<std::string> record = journal_->TakeLeft(JournalKey());
  if (!record) return;
  if (const std::optional<Saved> saved = FromRecord(*record)) {
    PulseConnection::Lock lock(connection_);
    PutBack(*saved);
  }
}

// Asked all at once and waited for together, so that a server that hangs holds up the end of
// the program for RestoreLimit only, and the program still ends within half a second. The
// server carries them out in order, the port first; a server that answers does so in a few
// milliseconds.
void PulseMixerDevice::PutBack(const Saved& saved) {
  connection_.Finish({saved.activePort.empty() ? nullptr : PortCall(saved.activePort, nullptr),
                      VolumeCall(saved.volume, nullptr), MuteCall(saved.mute, nullptr)},
                     RestoreLimit);
}

// Returns without waiting; done is the callback's user data and must stay alive until the
// operation has ended.
pa_operation* PulseMixerDevice::PortCall(const std::string& port, bool* done) {
  return pa_context_set_source_port_by_name(connection_.Context(), sourceName_.c_str(),
                                            port.c_str(), Outcome(done), done);
}

pa_operation* PulseMixerDevice::VolumeCall(const pa_cvolume& volume, bool* done) {
  return pa_context_set_source_volume_by_name(connection_.Context(), sourceName_.c_str(),
                                              &volume, Outcome(done), done);
}

pa_operation* PulseMixerDevice::MuteCall(bool mute, bool* done) {
  return pa_context_set_source_mute_by_name(connection_.Context(), sourceName_.c_str(),
                                            mute ? 1 : 0, Outcome(done), done);
}

// The flag comes by reference because it is read only after Finish returns; a copy made at the
// call would still be false.
bool PulseMixerDevice::Done(pa_operation* operation, const bool& done) {
  return connection_.Finish({operation}) && done;
}

}  // namespace mixer
