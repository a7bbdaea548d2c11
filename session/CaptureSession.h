#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/CaptureEngine.h"
#include "audio/DeviceBox.h"
#include "audio/DeviceSelection.h"
#include "platform/canvas/Canvas.h"
#include "platform/mixer/Mixer.h"
#include "platform/ui/Prompts.h"
#include "platform/wavein/WaveIn.h"
#include "record/RecordingControl.h"
#include "record/RecordingPanel.h"
#include "scope/BufferPass.h"
#include "session/SessionView.h"
#include "settings/Settings.h"

namespace session {

// A whole buffer as the pass measured it, for the consumers after the front panel.
struct MeasuredBuffer {
  measure::BufferFrames Frames;
  const measure::PanelSnapshot& Panel;
  const scope::TraceControls& Traces;
  const measure::AnalysisResult& Pass;
  const measure::Calibration& Cal;
  uint32_t SampleRate;
};

// A consumer of every measured buffer (the analyser, say); it returns true to have the picture
// held. A consumer that is closed should return at once: the pass waits for it.
using PassFeed = std::function<bool(const MeasuredBuffer& buffer)>;

// The capture behind the front panel: the input devices and mixers, the engine, the device
// selection, the recording control, and the pass that every filled buffer goes through once.
// The window shows what it reports and forwards the user's actions to it. Every call runs on
// the UI thread; a failure the program cannot survive raises FatalFailure, for the caller's
// handler boundary.
class CaptureSession {
 public:
  // panel is the one the recordings run on; settings and the panel outlive the session.
  CaptureSession(SessionView& view, record::RecordingPanel& panel, ui::Prompts& prompts,
                 const settings::Settings& settings, char decimalSeparator);
  // Puts back the mixer lines that the selection turned up.
  ~CaptureSession();
  CaptureSession(const CaptureSession&) = delete;
  CaptureSession& operator=(const CaptureSession&) = delete;

  // Finds the device, its mixer and the line input by the names of the settings and sets the
  // line to full volume; the device is not opened yet.
  void SelectInputDevice(std::unique_ptr<wavein::WaveInBackend> devices,
                         std::unique_ptr<mixer::MixerBackend> mixers, audio::DeviceBox& box);
  bool HasDevices() const { return engine_ != nullptr; }
  // Opens the selected device stopped, at the start-up sample rate. Only here is a device that
  // does not open fatal: there is no panel yet that could stay.
  void OpenDevice();
  // The user chose another device in the box.
  void WaveInDevicesChange();

  bool CaptureRunning() const { return engine_->CaptureRunning(); }
  // Both shown on the view. A device that refuses to start leaves the capture stopped, and the
  // log and the error box are told why. A device that stopped working or did not open is
  // looked for anew first: its sound server may be back, or its card. A listing that does not
  // answer at once is left on its way (ListingPending), and the capture starts, or the box says
  // why not, once it has answered.
  bool StartCapture();
  void StopCapture();
  // Reopens the device at rate, leaving the capture running or stopped as it found it; a device
  // that does not open again is said, and the capture stays stopped. A device that had gone is
  // looked for anew, as by Start.
  void ChangeSampleRate(uint16_t rate);
  // Before the device box shows its list: the devices listed anew, the one in use found again
  // by its name and opened. For the status line, why it is not open, or what the listing
  // lacks; nothing while capture runs. A listing that does not answer at once (a sound server
  // that hangs) is left on its way, the box showing what it showed, and ListingAnswered follows.
  std::optional<std::string> ListDevicesAnew();
  bool ListingPending() const { return selection_ && selection_->ListingPending(); }
  // The listing left on its way has answered: the box filled anew, and ListDevicesAnew's answer;
  // a capture that waited for it is started.
  std::optional<std::string> ListingAnswered();
  uint16_t SampleRate() const { return engine_->SampleRate(); }
  // The program ends: a recording ends with all it holds, and the capture stops.
  void End();

  // The notification's handler: device failure and overruns, the recording, then the pass over
  // a whole buffer and its consumers. False when no buffer was done (a late notification).
  bool BufferDone();
  // Consumers are asked in the order added, after the panel has shown the pass.
  void AddFeed(PassFeed feed) { feeds_.push_back(std::move(feed)); }

  record::RecordingControl& Recording() { return recording_; }
  // The bare graticule that every pass resets the picture from; the panel draws it.
  canvas::Canvas& GraticuleBitmap() { return graticuleBitmap_; }
  const canvas::Canvas& GraticuleBitmap() const { return graticuleBitmap_; }

  const audio::DeviceSelection& Selection() const { return *selection_; }
  audio::CaptureEngine& Engine() { return *engine_; }
  const audio::CaptureEngine& Engine() const { return *engine_; }
  // How many buffers the cycle has consumed since start-up.
  long BuffersConsumed() const { return buffersConsumed_; }

 private:
  void Log(const std::string& line, bool flush = false) { view_.Log(line, flush); }
  bool Open();
  // Lists the devices anew and opens the one in use again; false, after InputUnavailable, when
  // it is not there or does not open, and false when the listing is left on its way: then the
  // capture starts once it has answered, if start.
  bool Reopen(bool start);
  // The device open: the capture started, or the user told why not.
  bool StartOpened();
  // The input in use does not open (gone, its sound server not running): why, in a box; the
  // panel stays, stopped, and another input can be chosen.
  void InputUnavailable(const std::string& why);
  void MeasureBuffer(const int16_t* samples);
  // The device stopped working: capture stops, a recording ends with all it holds, and the
  // user may choose another device.
  void DeviceStopped(const std::string& reason);
  void ReportDeviceStopped(const std::string& reason);
  // The answer of a listing for the status line.
  std::optional<std::string> Listed(std::optional<std::string> why);

  SessionView& view_;
  record::RecordingPanel& panel_;
  ui::Prompts& prompts_;
  const settings::Settings& settings_;
  char decimalSeparator_;
  record::RecordingControl recording_;
  std::unique_ptr<wavein::WaveInBackend> devices_;
  std::unique_ptr<mixer::MixerBackend> mixers_;
  std::unique_ptr<audio::CaptureEngine> engine_;
  std::unique_ptr<audio::DeviceSelection> selection_;
  canvas::Canvas graticuleBitmap_;
  std::vector<PassFeed> feeds_;
  long buffersConsumed_ = 0;
  bool deviceStoppedShown_ = false;
  bool startWhenListed_ = false;
  uint64_t overrunsLogged_ = 0;
};

}  // namespace session
