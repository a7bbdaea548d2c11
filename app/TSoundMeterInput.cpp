// The input in use as the panel shows it: the device box lists the devices anew when it opens,
// and an input that delivers nothing while capture runs is said.
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <chrono>

#include "app/ComboDeviceBox.h"
#include "app/ReadoutLabel.h"
#include "app/TSoundMeter.h"

namespace app {

namespace {

// How often a running capture's input is looked at: a second without samples is then said
// within a quarter of a second.
constexpr std::chrono::milliseconds WatchInterval(250);

const char* const ListingPendingText =
    "Listing the inputs anew: the capture starts once they are listed";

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

// A device in use that is not among the list is said in the status line rather than in a box,
// which would stand in the way of choosing another.
void TSoundMeter::BeforeDeviceList() {
  Guard([this] {
    if (!session_.HasDevices()) return;
    if (const std::optional<std::string> why = session_.ListDevicesAnew()) ShowStatus(*why);
  });
}

// A sound server that hangs may answer the listing only after the list has opened: the list
// then shows what is there now.
void TSoundMeter::ListingAnswered() {
  Guard([this] {
    if (!session_.ListingPending()) return;
    if (StatusBar1->currentMessage() == ListingPendingText) ShowStatus("");
    if (const std::optional<std::string> why = session_.ListingAnswered()) ShowStatus(*why);
    static_cast<DeviceComboBox*>(WaveInDevices)->ShowListAgain();
  });
}

void TSoundMeter::ShowListingPending() { ShowStatus(ListingPendingText); }

void TSoundMeter::WatchInput() {
  Guard([this] {
    const auto silent = session_.Engine().SilentFor(std::chrono::steady_clock::now());
    const auto seconds =
        silent ? std::chrono::duration_cast<std::chrono::seconds>(*silent).count() : 0;
    if (seconds < 1 && inputSilent_) Log("Samples from the input again", true);
    ShowInputSilent(seconds >= 1 ? std::optional<int>(int(seconds)) : std::nullopt);
  });
}

void TSoundMeter::ShowInputSilent(std::optional<int> seconds) {
  if (!seconds) {
    if (!inputSilent_) return;
    inputSilent_ = false;
    inputState_->hide();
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
  if (session_.Recording().Active()) text += ": nothing is recorded meanwhile";
  inputState_->setText(text);
  inputState_->show();
}

}  // namespace app
