#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/CaptureEngine.h"
#include "audio/DeviceBox.h"
#include "audio/Relisting.h"
#include "platform/mixer/Mixer.h"

namespace audio {

// Finds the input device, its mixer and the mixer's line input by name at start-up and sets the
// line to full volume; later switches to the device the user picks in the device box, falling
// back to the device in use when the new one has no mixer or line input, or does not open. At
// start-up, failures that leave no usable input raise FatalFailure; later, a device that went
// away (a sound server stopped, a card unplugged) is said in a message and never ends the
// program: the panel stays, and another input can be chosen.
//
// The mixer whose name matched is the one whose recording destination is searched and whose
// line volume is set; a device without a mixer of its name has no lines, and no other mixer's
// line is set for it. A device that is left gives its mixer's lines back at once.
class DeviceSelection {
 public:
  // What the selection needs of the main window.
  struct Window {
    std::function<void(const std::string& line, bool flush)> Log;  // the debug log
    std::function<void(const std::string& text)> Message;          // a modal box, not fatal
    std::function<void()> ProcessMessages;
    wavein::BufferDoneNotify NotifyWindow;  // what every device is opened with
    // From any thread: a listing left on its way has answered, and FinishListing is to run.
    std::function<void()> ListingAnswered;
  };

  DeviceSelection(CaptureEngine& engine, mixer::MixerBackend& mixers, DeviceBox& box,
                  Window window);

  // Lists the devices in the box and chooses the one named deviceName (else the first one),
  // the mixer of the same name and its connection named lineInName. Sets the engine's selected
  // device; the device is not opened.
  void StartUp(const std::string& deviceName, const std::string& lineInName);
  // The change event of the device box. Only while capture is stopped: the box is disabled
  // while it runs.
  void WaveInDevicesChange();
  // Lists the devices and mixers anew (one that came appears, one that left is gone) and opens
  // the input in use again, found by its name, stopped. Nothing when it is open; otherwise why
  // not, in words for the user, and the engine stays closed. Only while capture is stopped.
  // Waits no more than wait: a listing that has not answered by then is left on its way
  // (ListingPending()), nothing is said yet, the box keeps what it shows, and the window is told
  // when it answers.
  std::optional<std::string> ListAnew(std::chrono::milliseconds wait);
  bool ListingPending() const { return relisting_ != nullptr; }
  // Once the listing left on its way has answered: ListAnew's answer. A device opened meanwhile
  // (one chosen in the box) stays open, found in the new lists by its name.
  std::optional<std::string> FinishListing();
  // Why the last listing may lack inputs that are there; empty when nothing is amiss.
  std::string Unanswered() const { return engine_.Devices().Unanswered(); }

  // The configured device name, replaced by the first device's name when none matched it.
  const std::string& DeviceName() const { return deviceName_; }
  // By device index; empty for a device that could not be described.
  const std::vector<std::string>& WaveInName() const { return waveInName_; }
  const std::vector<std::string>& MixerName() const { return mixerName_; }
  int CurrentMixer() const { return currentMixer_; }
  int LineIn() const { return lineIn_; }
  // The device that was in use when the last change was attempted.
  unsigned PreviousDevice() const { return previousDevice_; }

 private:
  struct Listing {
    std::optional<unsigned> first;    // the first device that could be described
    std::optional<unsigned> matched;  // the last one whose name matches the configured name
  };

  Listing ListDevices();
  void ChooseDevice(const Listing& listing);
  void ListMixers();
  void FindStartUpLineIn();
  enum class Change { Done, NoMixer, NotOpened, NoLine };
  Change TryChange(unsigned device);
  // reported: the user has been told why the change failed.
  void RollBack(bool reported);
  // The input in use closed, so that a card it holds is listed too, and the listing started,
  // unless one is on its way.
  void StartListing();
  // The box and the name tables anew from the backends' lists; the input in use found by its
  // name, else none is selected. True when it was found.
  bool Relist();
  // A failed change away from a device that stopped working: the new device is open and
  // stays, without a line input found.
  void KeepWithoutLine();
  void ReportFailedChange();
  // Gives back what was set on the lines of every mixer but the current one.
  void GiveBackLinesLeft();

  // The connections of the current mixer's recording destination; none when it is absent.
  std::vector<std::string> RecordingConnections();
  int ChangeLineInSearch();
  // The last mixer whose name equals the device's exactly.
  std::optional<int> MatchingMixer(unsigned device) const;
  std::string NamesLine() const;
  void Log(const std::string& line, bool flush = false) { window_.Log(line, flush); }

  CaptureEngine& engine_;
  mixer::MixerBackend& mixers_;
  DeviceBox& box_;
  Window window_;
  std::string deviceName_;
  std::string lineInName_;
  std::vector<std::string> waveInName_;
  std::vector<std::string> mixerName_;
  int currentMixer_ = 0;
  bool mixerMatched_ = false;  // whether currentMixer_ is the device's own, found by its name
  int lineIn_ = -1;
  unsigned previousDevice_ = 0;
  std::string inUse_;  // the name of the device in use, kept while it is not listed
  int previousMixer_ = 0;  // the mixer of previousDevice_
  bool previousMatched_ = false;
  std::unique_ptr<audio::Relisting> relisting_;  // the listing on its way
};

}  // namespace audio
