// Recording: continual to WAV and sampled to CSV, started and stopped by Saving and ended by
// MyTimer.
#include <QCoreApplication>
#include <QStatusBar>
#include <QTimer>
#include <span>

#include "app/ReadoutLabel.h"
#include "app/TSoundMeter.h"
#include "platform/ui/SpeedButton.h"
#include "record/CsvLine.h"
#include "platform/ui/RadioGroup.h"
#include "record/SamplingPeriod.h"
#include "record/TDataCapture.h"
#include "record/WavPlan.h"

namespace {

const QColor ClGreen(0, 128, 0);
const QColor ClRed(255, 0, 0);

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A readout caption as the CSV file takes it, in the system's 8-bit character set.
std::string Readout(const ReadoutLabel* display) {
  return display->text().toLocal8Bit().toStdString();
}

}  // namespace

void TSoundMeter::SavingClick() {
  if (ended_) return;
  if (!recordingActive_) {
    StartRecording();
    return;
  }
  ReportEnd(CloseRecording());
}

// Every call that lets pending messages run may end the program; the start then goes no
// further.
void TSoundMeter::StartRecording() {
  if (!engine_->CaptureRunning()) StartStopClick();
  if (ended_) return;
  if (!engine_->CaptureRunning()) {  // the device would not start: nothing to record
    ShowSaving(false);
    return;
  }
  const uint32_t captureSeconds = DataCapture->CaptureSeconds();
  const bool opened = DataCapture->RecordType() == TDataCapture::Continual
                          ? OpenContinual(captureSeconds)
                          : OpenSampled(captureSeconds);
  if (!opened) return;
  lostFramesAtStart_ = engine_->OverrunCount();
  lostFramesShown_ = 0;
  MyTimer->start();
  recordingActive_ = true;
  ShowSaving(true);
  DataCapture->SamplingType->setEnabled(false);
}

bool TSoundMeter::OpenContinual(uint32_t captureSeconds) {
  const wavein::WaveFormat& format = engine_->WaveFormat();
  const std::optional<uint32_t> plannedBytes =
      record::PlannedBytes(captureSeconds, format.avgBytesPerSec);
  if (!plannedBytes) return RefuseStart(record::IntegerOverflowMessage);
  const bool proceed = platform_.Prompts->Confirm(Q(record::WavSizeQuestion(*plannedBytes)));
  if (ended_) return false;
  if (!proceed) {
    platform_.Prompts->Message("O.K. Data will not be saved.");
    ShowSaving(false);
    DataCapture->SamplingType->setEnabled(true);
    StartStopClick();
    return false;
  }
  const record::WavLayout layout{format.samplesPerSec, format.channels, format.bitsPerSample};
  if (record::FileError error = wavFile_.Open(DataCapture->FileName(), layout, *plannedBytes)) {
    return RefuseStart(*error);
  }
  MyTimer->setInterval(int(captureSeconds * 1000));
  // Buffers of another rate would not match the header written at the start.
  SetTimeBaseEnabled(false);
  return true;
}

bool TSoundMeter::OpenSampled(uint32_t captureSeconds) {
  samplingIntervalMs_ = DataCapture->SamplingIntervalMs();
  if (record::FileError error = csvFile_.Open(DataCapture->FileName(), samplingIntervalMs_)) {
    return RefuseStart(*error);
  }
  MyTimer->setInterval(int(samplingIntervalMs_));
  plannedSamples_ = record::PlannedSamples(captureSeconds, samplingIntervalMs_);
  savedSamples_ = 0;
  StatusBar1->showMessage(Q(record::SavedSamplesText(savedSamples_, plannedSamples_)));
  QCoreApplication::processEvents();  // so that the status bar is repainted
  return !ended_;
}

// The capture stays as the start found or made it.
bool TSoundMeter::RefuseStart(const std::string& message) {
  ShowSaving(false);
  platform_.Prompts->Error(Q(message));
  return false;
}

void TSoundMeter::MyTimerTimer() {
  if (ended_ || !recordingActive_) return;
  if (!wavFile_.IsOpen()) {
    TakeSample();
    return;
  }
  ReportEnd(CloseRecording());
  // A note of lost frames stays for the user who comes back after the end.
  if (lostFramesShown_ == 0) StatusBar1->clearMessage();
}

// A line that failed to reach the file is not counted as saved, so the progress text never
// promises a line the file lacks.
void TSoundMeter::TakeSample() {
  const std::string line = record::CsvLine(savedSamples_ + 1, samplingIntervalMs_,
                                           platform_.DecimalSeparator, Readout(DisplayL),
                                           Readout(DisplayR));
  const record::FileError writeError = csvFile_.Append(line);
  if (!writeError) {
    ++savedSamples_;
    StatusBar1->showMessage(RecordingStatus());
    if (savedSamples_ != plannedSamples_) return;
  }
  const record::FileError closeError = CloseRecording();
  ReportEnd(writeError ? writeError : closeError);
}

void TSoundMeter::ContinualAppend(const int16_t* samples, uint32_t recordedBytes) {
  if (!recordingActive_ || !wavFile_.IsOpen()) return;
  const std::span<const uint8_t> buffer(reinterpret_cast<const uint8_t*>(samples),
                                        recordedBytes);
  const record::FileError error = wavFile_.Append(buffer);
  if (!error) return;
  (void)CloseRecording();  // the file is finished already; the failed write is the news
  // A box runs the event loop, and a pass inside it would take this same buffer again before
  // it is handed back; the user hears of the failure once this pass is over.
  QMetaObject::invokeMethod(
      this, [this, error] { if (!ended_) ReportEnd(error); }, Qt::QueuedConnection);
}

// The device's count of lost frames only grows while it stays open, and a recording keeps it
// open: the difference is what this recording lost.
void TSoundMeter::ShowLostFrames() {
  if (!recordingActive_) return;
  const uint64_t lost = engine_->OverrunCount() - lostFramesAtStart_;
  if (lost == lostFramesShown_) return;
  lostFramesShown_ = lost;
  StatusBar1->showMessage(RecordingStatus());
}

QString TSoundMeter::RecordingStatus() const {
  const QString lost = QString("frames lost: %1").arg(lostFramesShown_);
  if (wavFile_.IsOpen()) return "Recording, " + lost;
  const QString saved = Q(record::SavedSamplesText(savedSamples_, plannedSamples_));
  return lostFramesShown_ == 0 ? saved : saved + ", " + lost;
}

void TSoundMeter::EndRecording() {
  if (!recordingActive_ && !wavFile_.IsOpen() && !csvFile_.IsOpen()) return;
  if (record::FileError error = CloseRecording()) platform_.Prompts->Error(Q(*error));
}

// Nothing here lets pending messages run, so no buffer can reach a file being closed.
record::FileError TSoundMeter::CloseRecording() {
  MyTimer->stop();
  record::FileError wavError = wavFile_.Finish();
  record::FileError csvError = csvFile_.Close();
  recordingActive_ = false;
  ShowSaving(false);
  DataCapture->SamplingType->setEnabled(true);
  SetTimeBaseEnabled(true);
  return wavError ? wavError : csvError;
}

// Every end of a recording switches the capture over once: a capture that runs for the
// recording stops, one that the user stopped meanwhile starts again.
void TSoundMeter::ReportEnd(const record::FileError& error) {
  if (error) platform_.Prompts->Error(Q(*error));
  StartStopClick();
}

void TSoundMeter::ShowSaving(bool recording) {
  const PanelCaptions& p = settings_.Panel;
  Saving->SetDown(recording);
  Saving->SetFontColor(recording ? ClRed : ClGreen);
  Saving->setText(Q(recording ? p.StopSaving : p.StartSaving));
}

void TSoundMeter::SetTimeBaseEnabled(bool enabled) {
  for (ui::SpeedButton* button : {T44k1, T16k, T6k, T2k}) button->setEnabled(enabled);
}
