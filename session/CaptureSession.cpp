#include "session/CaptureSession.h"

#include <algorithm>
#include <utility>

#include "audio/CaptureConstants.h"
#include "audio/FatalFailure.h"
#include "platform/ui/QtString.h"

namespace session {

using ui::Q;

namespace {

// How long opening the device box waits for the inputs to be listed anew: time enough for a
// machine's cards and a sound server that answers, short enough not to be felt.
constexpr std::chrono::milliseconds ListingWait(250);

}  // namespace

CaptureSession::CaptureSession(SessionView& view, record::RecordingPanel& panel,
                               ui::Prompts& prompts, const settings::Settings& settings,
                               char decimalSeparator)
    : view_(view),
      panel_(panel),
      prompts_(prompts),
      settings_(settings),
      decimalSeparator_(decimalSeparator),
      recording_(panel, prompts, decimalSeparator) {}

CaptureSession::~CaptureSession() {
  // However the program ended, the lines it turned up go back to what the user had.
  if (!mixers_) return;
  for (unsigned i = 0; i < mixers_->MixerCount(); ++i) {
    if (mixer::MixerDevice* mixer = mixers_->Mixer(i)) mixer->RestoreLines();
  }
}

void CaptureSession::SelectInputDevice(std::unique_ptr<wavein::WaveInBackend> devices,
                                       std::unique_ptr<mixer::MixerBackend> mixers,
                                       audio::DeviceBox& box) {
  devices_ = std::move(devices);
  mixers_ = std::move(mixers);
  engine_ = std::make_unique<audio::CaptureEngine>(*devices_);
  audio::DeviceSelection::Window window{
      [this](const std::string& line, bool flush) { Log(line, flush); },
      [this](const std::string& text) { prompts_.Message(Q(text)); },
      [this] { view_.LetMessagesRun(); }, [this] { view_.PostBufferDone(); },
      [this] { view_.PostListingAnswered(); }};
  selection_ = std::make_unique<audio::DeviceSelection>(*engine_, *mixers_, box, window);
  selection_->StartUp(settings_.DeviceName, settings_.LineInName);
}

void CaptureSession::OpenDevice() {
  engine_->SetSampleRate(audio::StartSampleRate);
  engine_->SetWaveFormat();
  Log("Going to start OpenViaCallBack(SoundMeter)....", true);
  if (!Open()) throw audio::FatalFailure("Problem with WaveInOpen! Application will terminate.");
  Log("Done OpenViaCallBack(SoundMeter)....", true);
}

bool CaptureSession::Open() {
  return engine_->OpenViaCallBack([this] { view_.PostBufferDone(); });
}

bool CaptureSession::Reopen(bool start) {
  deviceStoppedShown_ = false;
  overrunsLogged_ = 0;
  const std::optional<std::string> why = selection_->ListAnew(ListingWait);
  if (selection_->ListingPending()) {
    startWhenListed_ = startWhenListed_ || start;
    view_.ShowCaptureRunning(false);
    return false;
  }
  if (why) {
    InputUnavailable(*why);
    return false;
  }
  return true;
}

void CaptureSession::InputUnavailable(const std::string& why) {
  deviceStoppedShown_ = true;  // told here; the buffers still on their way tell nothing more
  if (engine_->CaptureRunning()) engine_->Stop();
  view_.ShowCaptureRunning(false);
  Log("The input device is not available: " + why, true);
  prompts_.Error(Q(why));
}

// An input in use that is not among the list is said by the caller, not in a box, which would
// stand in the way of choosing another.
std::optional<std::string> CaptureSession::ListDevicesAnew() {
  if (engine_->CaptureRunning()) return std::nullopt;
  deviceStoppedShown_ = false;
  overrunsLogged_ = 0;
  return Listed(selection_->ListAnew(ListingWait));
}

std::optional<std::string> CaptureSession::ListingAnswered() {
  if (!selection_->ListingPending()) return std::nullopt;
  const std::optional<std::string> why = selection_->FinishListing();
  if (!std::exchange(startWhenListed_, false)) return Listed(why);
  if (why) {
    InputUnavailable(*why);
  } else if (!engine_->CaptureRunning()) {
    StartOpened();
  }
  return std::nullopt;
}

std::optional<std::string> CaptureSession::Listed(std::optional<std::string> why) {
  if (selection_->ListingPending()) return std::nullopt;
  if (why) {
    deviceStoppedShown_ = true;
    return why;
  }
  const std::string unanswered = selection_->Unanswered();
  if (!unanswered.empty()) return unanswered;
  return std::nullopt;
}

void CaptureSession::WaveInDevicesChange() {
  deviceStoppedShown_ = false;
  overrunsLogged_ = 0;
  selection_->WaveInDevicesChange();
}

bool CaptureSession::StartCapture() {
  if ((!engine_->IsOpen() || engine_->DeviceFailure()) && !Reopen(true)) return false;
  return StartOpened();
}

bool CaptureSession::StartOpened() {
  const bool started = engine_->Start();
  view_.ShowCaptureRunning(started);
  // A device that stopped working starts no more; the panel stays stopped and says why.
  if (!started) {
    ReportDeviceStopped(
        engine_->DeviceFailure().value_or(wavein::Describe(wavein::WaveInResult::Failed)));
  }
  return started;
}

void CaptureSession::StopCapture() {
  engine_->Stop();
  view_.ShowCaptureRunning(false);
}

void CaptureSession::ChangeSampleRate(uint16_t rate) {
  const bool wasRunning = engine_->CaptureRunning();
  const bool failed = !engine_->IsOpen() || engine_->DeviceFailure().has_value();
  if (wasRunning) engine_->Stop();
  engine_->CloseWaveIn();
  engine_->SetSampleRate(rate);
  engine_->SetWaveFormat();
  // A device that had gone is looked for anew; one that goes just now is said at once.
  const bool opened = failed ? Reopen(wasRunning) : Open();
  if (!failed && !opened) InputUnavailable(engine_->DeviceFailure().value_or(""));
  if (wasRunning && opened && !engine_->Start()) {
    InputUnavailable(
        "The input device stopped working: " +
        engine_->DeviceFailure().value_or(wavein::Describe(wavein::WaveInResult::Failed)));
  }
}

void CaptureSession::End() {
  recording_.End();
  if (engine_) engine_->Stop();
}

void CaptureSession::ReportDeviceStopped(const std::string& reason) {
  Log("The input device stopped working: " + reason, true);
  prompts_.Error(Q("The input device stopped working: " + reason +
                   "\nPress Start to try it again, or choose another input."));
}

void CaptureSession::DeviceStopped(const std::string& reason) {
  deviceStoppedShown_ = true;
  // Stopping hands back the buffer being filled; it is consumed, and recorded, in the toggle,
  // which the panel makes as its Start/Stop button does.
  if (engine_->CaptureRunning()) panel_.ToggleCapture();
  recording_.End();
  ReportDeviceStopped(reason);
}

// One buffer, in the order the instrument has always kept: take it, append it to a running
// recording, reset the picture, trigger, sums and traces, texts, hand it back.
bool CaptureSession::BufferDone() {
  if (const std::optional<std::string> failure = engine_->DeviceFailure()) {
    if (!deviceStoppedShown_) DeviceStopped(*failure);
  }
  if (engine_->OverrunCount() != overrunsLogged_) {
    overrunsLogged_ = engine_->OverrunCount();
    Log("Overruns recovered = " + std::to_string(overrunsLogged_), true);
  }
  const int16_t* samples = engine_->DoneFrames();
  if (samples == nullptr) return false;
  ++buffersConsumed_;
  const uint32_t recorded = std::min(engine_->DoneBytes(), audio::BufferBytes);
  recording_.BufferDone({reinterpret_cast<const uint8_t*>(samples), recorded});
  // A buffer that a stop handed back part-filled is recorded as it is, but its zeroed tail
  // would read as a signal that was never there: the readouts, the lamp and the picture keep
  // those of the last whole buffer.
  if (recorded == audio::BufferBytes) MeasureBuffer(samples);
  engine_->Recycle();
  return true;
}

void CaptureSession::MeasureBuffer(const int16_t* samples) {
  const measure::BufferFrames frames(samples, 2 * audio::FramesPerBuffer);
  const measure::PanelSnapshot snapshot = view_.TakeSnapshot();
  const scope::TraceControls traces = view_.TakeTraceControls();
  const uint32_t rate = engine_->SampleRate();
  const measure::AnalysisResult result =
      scope::BufferPass(frames, snapshot, traces, settings_.Cal, rate, decimalSeparator_,
                        view_.Picture(), graticuleBitmap_);
  view_.ShowPass(result, !snapshot.Hold);
  const MeasuredBuffer measured{frames, snapshot, traces, result, settings_.Cal, rate};
  for (const PassFeed& feed : feeds_) {
    if (feed(measured)) view_.HoldPicture();
  }
}

}  // namespace session
