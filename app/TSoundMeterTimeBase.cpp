// The time base: the sample rate of the capture, changed by reopening the device.
#include <QCoreApplication>
#include <QTimer>

#include "app/TSoundMeter.h"
#include "platform/ui/SpeedButton.h"

void TSoundMeter::T44k1Click() { ChangeTimeBase(); }
void TSoundMeter::T16kClick() { ChangeTimeBase(); }
void TSoundMeter::T6kClick() { ChangeTimeBase(); }
void TSoundMeter::T2kClick() { ChangeTimeBase(); }

// Leaves the capture running or stopped as it found it; the Start/Stop button keeps its look.
void TSoundMeter::ChangeTimeBase() {
  Guard([this] {
    const bool wasRunning = engine_->CaptureRunning();
    const bool failed = !engine_->IsOpen() || engine_->DeviceFailure().has_value();
    if (wasRunning) engine_->Stop();
    engine_->CloseWaveIn();
    const std::pair<ui::SpeedButton*, uint16_t> rates[] = {
        {T44k1, 44100}, {T16k, 16000}, {T6k, 6000}, {T2k, 2000}};
    for (const auto& [button, rate] : rates) {
      if (button->Down()) engine_->SetSampleRate(rate);
    }
    engine_->SetWaveFormat();
    // An input that had gone is looked for anew; one that went just now is said at once.
    const bool opened = failed ? ReopenInput()
                               : engine_->OpenViaCallBack([this] { NotifyBufferDone(); });
    if (!failed && !opened) InputUnavailable(engine_->DeviceFailure().value_or(""));
    DrawGraticule();
    if (wasRunning && opened) {
      if (engine_->Start()) {
        inputWatch_->start();
      } else {
        InputUnavailable(engine_->DeviceFailure().value_or(""));
      }
    }
    QCoreApplication::processEvents();
  });
}
