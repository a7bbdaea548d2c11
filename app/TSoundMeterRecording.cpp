// Recording: the panel that the recordings run on, and the handlers that drive them, Saving
// and MyTimer.
#include <QCoreApplication>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

#include "app/ReadoutLabel.h"
#include "app/TSoundMeter.h"
#include "audio/CaptureConstants.h"
#include "platform/canvas/ClassicColours.h"
#include "platform/ui/QtString.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/wavein/BufferQueue.h"
#include "record/TDataCapture.h"

namespace app {

namespace {

using ui::Q;

// A readout caption as the CSV file takes it, in the system's 8-bit character set.
std::string Readout(const ReadoutLabel* display) {
  // The text is not trimmed: the blanks that ChannelSwitchClick writes for a channel switched off
  // are passed on as spaces.
  return display->text().toLocal8Bit().toStdString();
}

}  // namespace

// The button's look is not touched here; ShowSaving sets it.
void TSoundMeter::SavingClick() {
  Guard([this] { session_.Recording().SavingClick(); });
}

void TSoundMeter::MyTimerTimer() {
  Guard([this] { session_.Recording().TimerTick(); });
}

bool TSoundMeter::CaptureRunning() const { return session_.CaptureRunning(); }

void TSoundMeter::ToggleCapture() { StartStopClick(); }

record::WavLayout TSoundMeter::CaptureLayout() const {
  const wavein::WaveFormat& format = session_.Engine().WaveFormat();
  return {format.samplesPerSec, format.channels, format.bitsPerSample};
}

uint64_t TSoundMeter::LostFrames() const { return session_.Engine().OverrunCount(); }

// Time for a full ring and one more buffer. The buffer's time is rounded up: 1024 frames at 44100
// would take 23.2 ms and count as 24. The rate is held to at least 1 so that a format without one
// cannot divide by zero.
uint32_t TSoundMeter::DeliveryMarginMs() const {
  const uint32_t rate = std::max<uint32_t>(session_.Engine().WaveFormat().samplesPerSec, 1);
  const uint32_t bufferMs = (audio::FramesPerBuffer * 1000 + rate - 1) / rate;
  return wavein::RingSeconds * 1000 + bufferMs;
}

// Clicks and timer ticks may run inside this call, so the caller's state can have changed when it
// returns.
void TSoundMeter::LetMessagesRun() { QCoreApplication::processEvents(); }

// Returns before the step runs; the event loop calls it later. By then the caller's Guard has
// ended, so the step gets its own. With the window as context, Qt drops the step if the window is
// gone.
void TSoundMeter::AfterThisPass(std::function<void()> step) {
  QMetaObject::invokeMethod(
      this, [this, step = std::move(step)] { Guard(step); }, Qt::QueuedConnection);
}

record::RecordingDefinition TSoundMeter::NextRecording() const {
  record::RecordingDefinition definition;
  definition.Continual = DataCapture->RecordType() == record::TDataCapture::Continual;
  definition.FileName = DataCapture->FileName();
  definition.CaptureSeconds = DataCapture->CaptureSeconds();
  definition.SamplingIntervalMs = DataCapture->SamplingIntervalMs();
  return definition;
}

// Locks the choice of type alone, not the other definitions.
void TSoundMeter::LockRecordType(bool locked) { DataCapture->SamplingType->setEnabled(!locked); }

// Sets the button down or up itself, so that it also follows a recording that ends without a
// click.
void TSoundMeter::ShowSaving(bool recording) {
  const settings::PanelCaptions& p = settings_.Panel;
  Saving->SetDown(recording);
  Saving->SetFontColor(recording ? canvas::ClRed : canvas::ClGreen);
  Saving->setText(Q(recording ? p.StopSaving : p.StartSaving));
}

// A message has no time limit and stays until the next one or an empty text.
void TSoundMeter::ShowStatus(const std::string& text) {
  if (text.empty()) {
    StatusBar1->clearMessage();
  } else {
    StatusBar1->showMessage(Q(text));
  }
}

// Disabled buttons also ignore the keys 1 to 4, which act through click(), so the rate that
// CaptureLayout reports cannot be changed from the panel.
void TSoundMeter::SetTimeBaseEnabled(bool enabled) {
  for (ui::SpeedButton* button : {T44k1, T16k, T6k, T2k}) button->setEnabled(enabled);
}

record::Readouts TSoundMeter::ReadReadouts() const {
  return {Readout(DisplayL), Readout(DisplayR)};
}

// On a running timer this starts the wait afresh.
void TSoundMeter::StartTimer(uint32_t intervalMs) {
  MyTimer->setInterval(int(intervalMs));
  MyTimer->start();
}

void TSoundMeter::StopTimer() { MyTimer->stop(); }

}  // namespace app
