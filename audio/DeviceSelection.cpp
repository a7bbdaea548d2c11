/*
 * Picks the input device, the mixer of the same name and that mixer's recording line, and sets the
 * line to full volume. StartUp does this by the configured names and throws FatalFailure when a
 * step fails; WaveInDevicesChange tries the user's choice and otherwise goes back to the previous
 * device. StartListing and FinishListing, or ListAnew for both, close the device, list everything
 * again and reopen the device in use, found by its name in inUse_. Device indices are shared by
 * the box, waveInName_ and the engine, while currentMixer_ counts only when mixerMatched_ is true.
 */
#include "audio/DeviceSelection.h"

#include <utility>

#include "audio/FatalFailure.h"
#include "audio/NameRules.h"

namespace audio {

using mixer::Recording;
using std::to_string;

namespace {

// An index past the end gives an empty name, which happens when the selection names no device. The
// static string keeps the returned reference valid.
const std::string& NameAt(const std::vector<std::string>& names, size_t index) {
  static const std::string none;
  return index < names.size() ? names[index] : none;
}

enum class VolumeStep { Done, GetFailed, SetFailed };

// The volume read here is not used: reading it shows that the line answers before it is changed. A
// missing mixer counts as a failed read.
VolumeStep SetFullVolume(mixer::MixerDevice* mixer, int connection) {
  mixer::LineVolume volume;
  if (mixer == nullptr || !mixer->LineVolumeGet(Recording, connection, volume)) {
    return VolumeStep::GetFailed;
  }
  if (!mixer->LineVolumeSet(Recording, connection, mixer::FullVolume, mixer::FullVolume, 0)) {
    return VolumeStep::SetFailed;
  }
  return VolumeStep::Done;
}

}  // namespace

DeviceSelection::DeviceSelection(CaptureEngine& engine, mixer::MixerBackend& mixers,
                                 DeviceBox& box, Window window)
    : engine_(engine), mixers_(mixers), box_(box), window_(std::move(window)) {}

void DeviceSelection::StartUp(const std::string& deviceName, const std::string& lineInName) {
  deviceName_ = deviceName;
  lineInName_ = lineInName;
  // The order matters: ChooseDevice may replace deviceName_, ListMixers looks for a mixer of that
  // name, and FindStartUpLineIn searches the lines of the mixer found.
  ChooseDevice(ListDevices());
  ListMixers();
  FindStartUpLineIn();

  const unsigned device = engine_.SelectedDevice();
  box_.Select(device);
  previousDevice_ = device;
  inUse_ = NameAt(waveInName_, device);
  Log(NamesLine());
  switch (SetFullVolume(mixers_.Mixer(currentMixer_), lineIn_)) {
    case VolumeStep::GetFailed:
      throw FatalFailure("Problem getting LineIn volume... Set AUDIO properly, please!",
                         "Problem getting LineIn volume... Set AUDIO properly, please!");
    case VolumeStep::SetFailed:
      throw FatalFailure("Problem setting LineIn volume... Set AUDIO properly, please!",
                         "Problem setting LineIn volume... Set AUDIO properly, please!");
    case VolumeStep::Done:
      break;
  }
}

DeviceSelection::Listing DeviceSelection::ListDevices() {
  wavein::WaveInBackend& devices = engine_.Devices();
  const unsigned count = devices.DeviceCount();
  if (count == 0) throw FatalFailure("Input devices are not available");
  Log("WaveInGetNumDevs = " + to_string(count));
  Log("");
  Log(std::string(63, '='));
  Log("NoOfInputs = " + to_string(count));

  // One entry for each index, empty until described, so a device without a name does not shift
  // those after it.
  waveInName_.assign(count, {});
  box_.Clear();
  Listing listing;
  for (unsigned i = 0; i < count; ++i) {
    const std::optional<std::string> name = devices.DeviceName(i);
    if (!name) continue;
    box_.Add(*name, i);
    waveInName_[i] = *name;
    if (!listing.first) listing.first = i;
    // The last matching device wins, while the fallback is the first one described. With devices 0
    // undescribed, 1 and 2 not matching, first is 1 and matched stays empty.
    if (ExactTrimMatch(*name, deviceName_)) listing.matched = i;
    Log("WaveInName[" + to_string(i) + "] = [" + *name + "]", true);
  }
  return listing;
}

void DeviceSelection::ChooseDevice(const Listing& listing) {
  if (listing.matched) {
    Log("SelectedDevice = [" + to_string(*listing.matched) + "]", true);
  } else {
    Log("SBName = " + deviceName_ + " was not found!", true);
  }
  // With every device undescribable there is nothing to fall back to.
  const std::optional<unsigned> device = listing.matched ? listing.matched : listing.first;
  if (!device) throw FatalFailure("Input devices are not available");
  // The fallback's name takes the place of the configured one, so that ListMixers looks for the
  // mixer of the device really chosen.
  if (!listing.matched) deviceName_ = waveInName_[*device];
  engine_.SetSelectedDevice(*device);
  Log("SelectedDevice = [" + to_string(*device) + "]");
  Log("New SBName = " + deviceName_, true);
}

void DeviceSelection::ListMixers() {
  mixerName_.clear();
  // Without a match the index stays 0 only as a placeholder: mixerMatched_ is false and
  // RecordingConnections then gives no lines.
  currentMixer_ = 0;
  mixerMatched_ = false;
  for (unsigned i = 0; i < mixers_.MixerCount(); ++i) {
    mixer::MixerDevice* mixer = mixers_.Mixer(i);
    mixerName_.push_back(mixer != nullptr ? mixer->ProductName() : std::string());
    if (ExactTrimMatch(mixerName_.back(), deviceName_)) {
      currentMixer_ = int(i);
      mixerMatched_ = true;
    }
    Log("MixerName[" + to_string(i) + "] = [" + mixerName_.back() + "]", true);
  }
  Log("CurrentMixer = [" + to_string(currentMixer_) + "]");
  Log(std::string(63, '='));
  Log("");
  Log("Recording = " + to_string(Recording));
  Log("All mixer connections:");
  Log(std::string(22, '='), true);
}

void DeviceSelection::FindStartUpLineIn() {
  const std::vector<std::string> connections = RecordingConnections();
  for (size_t j = 0; j < connections.size(); ++j) {
    Log("Mixer.Destinations[Recording].Connections[" + to_string(j) +
            "].Data.szName = " + connections[j],
        true);
  }
  Log(std::string(59, '='));
  // No mixer of the device's name, a null mixer and a mixer without recording lines all arrive
  // here as an empty list.
  if (connections.empty()) {
    throw FatalFailure(
        "Mixer.Destinations[CurrentMixer].Connections.Count = 0!\n"
        "      Try another mixer or set up AUDIO properly!",
        "Mixer.Destinations[CurrentMixer].Connections.Count = 0!", true);
  }
  // Start-up matches the configured line name by PrefixLineMatch, a later change by
  // ContainsLineMatch.
  lineIn_ = LineInSearch(connections, lineInName_, PrefixLineMatch);
  if (lineIn_ < 0) {
    throw FatalFailure(
        "LineIn device is NOT available, probably error in INI file... \n"
        "       Try another mixer or set up AUDIO properly!",
        "Expected LineIn device is NOT available!");
  }
  Log("LineIn      = " + to_string(lineIn_));
  Log("LineIn name = " + lineInName_);
  Log(std::string(28, '='));
}

void DeviceSelection::WaveInDevicesChange() {
  const std::optional<unsigned> chosen = box_.Selected();
  if (!chosen) return;
  // The device in use chosen again is a change only when it no longer works: then it is
  // opened anew (its sound server came back, say).
  const bool previousStopped = !engine_.IsOpen() || engine_.DeviceFailure().has_value();
  if (*chosen == engine_.SelectedDevice() && !previousStopped) return;
  // What RollBack needs is kept before TryChange, which overwrites the selected device, the mixer
  // and its match.
  previousDevice_ = engine_.SelectedDevice();
  previousMixer_ = currentMixer_;
  previousMatched_ = mixerMatched_;
  Log("======== Change of WaveInDevice ==============");
  Log("Current " + NamesLine(), true);
  const Change change = TryChange(*chosen);
  if (change == Change::Done) {
    inUse_ = NameAt(waveInName_, *chosen);
  } else if (change == Change::NotOpened) {
    // The chosen device did not open: the user is told why, and the one in use comes back.
    const std::string why = engine_.DeviceFailure().value_or("");
    Log("The chosen device did not open: " + why, true);
    window_.Message(why);
    // The reason was copied first, because the open in RollBack replaces or clears the engine's
    // own. Passing true keeps the user from getting a second message.
    RollBack(true);
  } else if (change == Change::NoLine && previousStopped) {
    // Going back to a device that stopped working would be going back to nothing.
    inUse_ = NameAt(waveInName_, *chosen);
    KeepWithoutLine();
  } else {
    // Reached when no mixer matches, or when no line could be set up and the previous device was
    // still working. In the first case the previous device was not closed yet; RollBack closes and
    // reopens it all the same.
    RollBack(false);
  }
  // Only now does currentMixer_ have its final value, whether the change held or was rolled back;
  // that mixer is the one passed over.
  GiveBackLinesLeft();
  window_.ProcessMessages();
}

// A line is given back as soon as its device is left, not only at the end of the program: a
// desktop's microphone tried on the way stays as the user had it.
void DeviceSelection::GiveBackLinesLeft() {
  for (unsigned i = 0; i < mixers_.MixerCount(); ++i) {
    mixer::MixerDevice* mixer = mixers_.Mixer(i);
    if (int(i) != currentMixer_ && mixer != nullptr) mixer->RestoreLines();
  }
}

// An empty result means either that the input is open again or that the wait ended first. In the
// second case relisting_ is kept, and a later FinishListing completes the work.
std::optional<std::string> DeviceSelection::ListAnew(std::chrono::milliseconds wait) {
  StartListing();
  if (!relisting_->Wait(wait)) return std::nullopt;
  return FinishListing();
}

void DeviceSelection::StartListing() {
  // One listing at a time: a second request joins the one under way.
  if (relisting_) return;
  engine_.CloseWaveIn();
  std::vector<audio::Relisting::Job> jobs = engine_.Devices().ListingJobs();
  for (mixer::ListingJob& job : mixers_.ListingJobs()) jobs.push_back(std::move(job));
  relisting_ = std::make_unique<audio::Relisting>(std::move(jobs), window_.ListingAnswered);
}

std::optional<std::string> DeviceSelection::FinishListing() {
  // Moved out first, so that relisting_ is empty again: a second call returns at once, and a new
  // listing may start.
  const std::unique_ptr<audio::Relisting> relisting = std::move(relisting_);
  if (!relisting) return std::nullopt;
  relisting->PutInPlace();
  const bool listed = Relist();
  if (engine_.IsOpen()) return std::nullopt;
  if (!listed) {
    const std::string why = engine_.Devices().Missing(inUse_);
    Log("The input device " + inUse_ + " is not listed: " + why, true);
    return !why.empty() ? why
                        : "The input \"" + inUse_ +
                              "\" is not there any more: plug it in again, or choose another "
                              "input";
  }
  if (!engine_.OpenViaCallBack(window_.NotifyWindow)) {
    const std::string why = engine_.DeviceFailure().value_or("");
    Log("The input device " + inUse_ + " did not open: " + why, true);
    return why;
  }
  return std::nullopt;
}

bool DeviceSelection::Relist() {
  wavein::WaveInBackend& devices = engine_.Devices();
  // A count of zero does not throw here as it does at start-up: found stays empty and
  // FinishListing returns the reason as text.
  const unsigned count = devices.DeviceCount();
  waveInName_.assign(count, {});
  box_.Clear();
  std::optional<unsigned> found;
  for (unsigned i = 0; i < count; ++i) {
    const std::optional<std::string> name = devices.DeviceName(i);
    if (!name) continue;
    box_.Add(*name, i);
    waveInName_[i] = *name;
    // The index may differ from before, so the device is known by its exact name; of several with
    // the same name the last is taken.
    if (*name == inUse_) found = i;
  }
  mixerName_.clear();
  for (unsigned i = 0; i < mixers_.MixerCount(); ++i) {
    mixer::MixerDevice* mixer = mixers_.Mixer(i);
    mixerName_.push_back(mixer != nullptr ? mixer->ProductName() : std::string());
  }
  // Past the end, the selection names no device: nothing else is opened in its place, and the
  // box shows none rather than another one.
  engine_.SetSelectedDevice(found.value_or(count));
  previousDevice_ = engine_.SelectedDevice();
  box_.Select(engine_.SelectedDevice());
  if (!found) return false;
  // The indices may have moved: the device's own mixer is found again, or it has none.
  const std::optional<int> mixer = MatchingMixer(*found);
  mixerMatched_ = mixer.has_value();
  currentMixer_ = mixer.value_or(0);
  // The way back follows the new indices too, since the old mixer index may now belong to another
  // mixer.
  previousMixer_ = currentMixer_;
  previousMatched_ = mixerMatched_;
  return true;
}

void DeviceSelection::ReportFailedChange() {
  Log("");
  Log("============ Input Change Failed ==========");
  Log("Input device (LineIn) is NOT available.... ");
  window_.Message(
      "Input device (LineIn) is NOT available.... Try another mixer, or set up AUDIO properly!");
}

void DeviceSelection::KeepWithoutLine() {
  ReportFailedChange();
  Log("The previous device stopped working: the new device stays open.", true);
}

// NoMixer returns with nothing changed. After that the mixer and the selected device are already
// the new ones, so for NotOpened and NoLine the caller must roll back or decide to keep them.
DeviceSelection::Change DeviceSelection::TryChange(unsigned device) {
  const std::optional<int> mixer = MatchingMixer(device);
  if (!mixer) return Change::NoMixer;
  currentMixer_ = *mixer;
  mixerMatched_ = true;
  Log("Going to close previous device and open another one...", true);
  engine_.CloseWaveIn();
  engine_.SetSelectedDevice(device);
  if (!engine_.OpenViaCallBack(window_.NotifyWindow)) return Change::NotOpened;
  Log("New device was opened...");
  lineIn_ = ChangeLineInSearch();
  Log("Input device detected: " + to_string(lineIn_), true);
  // A line index below zero means none was found, and the mixer is then not asked at all.
  const bool full =
      lineIn_ >= 0 && SetFullVolume(mixers_.Mixer(currentMixer_), lineIn_) == VolumeStep::Done;
  return full ? Change::Done : Change::NoLine;
}

void DeviceSelection::RollBack(bool reported) {
  if (!reported) ReportFailedChange();
  engine_.CloseWaveIn();
  box_.Select(previousDevice_);
  Log("Going to close new device and open previous one...", true);
  // Set before the open, which takes its device from the engine's selection.
  engine_.SetSelectedDevice(previousDevice_);
  // A device in use that has gone as well leaves none open; the next Start tries it again.
  if (!engine_.OpenViaCallBack(window_.NotifyWindow)) {
    Log("Previous device did not open: " + engine_.DeviceFailure().value_or(""), true);
    return;
  }
  Log("Previous device was opened...");
  Log("Previous Mixer is going to be selected...", true);
  // The mixer that served the previous device serves it again. Matching its name anew could
  // miss it (start-up matches names without regard to case and blanks, a change exactly) and
  // end the program although its device is open and working again.
  currentMixer_ = previousMixer_;
  mixerMatched_ = previousMatched_;
  // Searched only after the mixer and its match are restored, because RecordingConnections reads
  // both. Finding no line is just logged here, and the device stays open.
  lineIn_ = ChangeLineInSearch();
  Log(lineIn_ >= 0 ? "Previous Mixer was selected..." : "Previous Mixer selection failed...",
      true);
}

std::vector<std::string> DeviceSelection::RecordingConnections() {
  // A device without a mixer of its name has no lines: those of mixer 0 are another device's.
  if (!mixerMatched_) return {};
  mixer::MixerDevice* mixer = mixers_.Mixer(currentMixer_);
  if (mixer == nullptr) return {};
  return mixer->Connections(Recording).value_or(std::vector<std::string>{});
}

int DeviceSelection::ChangeLineInSearch() {
  return LineInSearch(RecordingConnections(), lineInName_, ContainsLineMatch);
}

// Gives the last mixer whose name equals the device's exactly, or nothing.
std::optional<int> DeviceSelection::MatchingMixer(unsigned device) const {
  const std::string& name = NameAt(waveInName_, device);
  std::optional<int> found;
  for (size_t i = 0; i < mixerName_.size(); ++i) {
    if (ExactMatch(name, mixerName_[i])) found = int(i);
  }
  return found;
}

std::string DeviceSelection::NamesLine() const {
  return "WaveInName = [" + NameAt(waveInName_, engine_.SelectedDevice()) +
         "]/MixerName = [" + NameAt(mixerName_, size_t(currentMixer_)) + "]";
}

}  // namespace audio
