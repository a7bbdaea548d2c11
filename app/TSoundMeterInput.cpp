// The input in use as the panel shows it: an input that went away or does not open, and one
// that delivers nothing while capture runs.
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <chrono>

#include "app/ComboDeviceBox.h"
#include "app/ReadoutLabel.h"
#include "app/TSoundMeter.h"
#include "platform/canvas/ClassicColours.h"
#include "platform/ui/QtString.h"
#include "platform/ui/SpeedButton.h"

namespace {

using ui::Q;

// How often a running capture's input is looked at; a second without samples is then said
// within a quarter of a second.
constexpr std::chrono::milliseconds WatchInterval(250);

}  // namespace

void TSoundMeter::BuildInputWatch() {
  inputState_ = new QLabel(StatusBar1);
  inputState_->setObjectName("InputState");
  StatusBar1->addPermanentWidget(inputState_);
  inputState_->hide();
  inputWatch_ = new QTimer(this);
  inputWatch_->setObjectName("InputWatch");
  inputWatch_->setInterval(WatchInterval);
  connect(inputWatch_, &QTimer::timeout, this, &TSoundMeter::WatchInput);
  static_cast<DeviceComboBox*>(WaveInDevices)->BeforeList = [this] { BeforeDeviceList(); };
}

void TSoundMeter::ShowCaptureStopped() {
  const PanelCaptions& p = settings_.Panel;
  if (StartStop->Down()) StartStop->SetDown(false);
  StartStop->SetFontColor(ClGreen);
  StartStop->setText(Q(p.Start));
  WaveInDevices->setEnabled(true);
  inputWatch_->stop();
  ShowInputSilent(std::nullopt);
}

void TSoundMeter::InputUnavailable(const std::string& why) {
  deviceStoppedShown_ = true;  // told here; the buffers still on their way tell nothing more
  if (engine_->CaptureRunning()) engine_->Stop();
  ShowCaptureStopped();
  Log("The input device is not available: " + why, true);
  platform_.Prompts->Error(Q(why));
}

bool TSoundMeter::ReopenInput() {
  deviceStoppedShown_ = false;
  overrunsLogged_ = 0;
  if (const std::optional<std::string> why = selection_->Reopen()) {
    InputUnavailable(*why);
    return false;
  }
  return true;
}

// The list shows what is there now. An input in use that is not among it is said in the status
// line rather than in a box, which would stand in the way of choosing another.
void TSoundMeter::BeforeDeviceList() {
  Guard([this] {
    if (!engine_ || engine_->CaptureRunning()) return;
    deviceStoppedShown_ = false;
    overrunsLogged_ = 0;
    if (const std::optional<std::string> why = selection_->Reopen()) ShowStatus(*why);
  });
}

void TSoundMeter::WatchInput() {
  Guard([this] {
    if (!engine_->CaptureRunning()) inputWatch_->stop();
    const auto silent = engine_->SilentFor(std::chrono::steady_clock::now());
    const auto seconds =
        silent ? std::chrono::duration_cast<std::chrono::seconds>(*silent).count() : 0;
    ShowInputSilent(seconds >= 1 ? std::optional<int>(int(seconds)) : std::nullopt);
  });
}

void TSoundMeter::ShowInputSilent(std::optional<int> seconds) {
  if (!seconds) {
    if (!inputSilent_) return;
    inputSilent_ = false;
    inputState_->hide();
    Log("Samples from the input again", true);
    return;
  }
  if (!inputSilent_) {
    inputSilent_ = true;
    // The readouts would show the last samples as if they were live; the next whole buffer
    // fills them again.
    for (ReadoutLabel* readout : {DisplayL, LFrequency, DisplayR, RFrequency}) {
      readout->setText("     ");
    }
    Log("No samples from the input", true);
  }
  QString text = QString("No samples from the input for %1 s").arg(*seconds);
  if (recording_.Active()) text += ": nothing is recorded meanwhile";
  inputState_->setText(text);
  inputState_->show();
}
