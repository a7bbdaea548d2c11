#include "record/RecordingControl.h"

#include <algorithm>
#include <optional>

#include "platform/ui/QtString.h"
#include "record/CsvLine.h"
#include "record/RecordingFile.h"
#include "record/RecordingStatus.h"
#include "record/SamplingPeriod.h"
#include "record/WavPlan.h"

namespace record {

using ui::Q;

RecordingControl::RecordingControl(RecordingPanel& panel, ui::Prompts& prompts,
                                   char decimalSeparator)
    : panel_(panel), prompts_(prompts), decimalSeparator_(decimalSeparator) {}

void RecordingControl::SavingClick() {
  if (!active_) {
    Start();
    return;
  }
  const bool continual = wavFile_.IsOpen();
  const FileError error = Close();
  if (continual) ShowSaved();
  ReportEnd(error);
}

void RecordingControl::Start() {
  statusShown_.clear();  // the bar may have said other things since
  const bool captureStartedHere = !panel_.CaptureRunning();
  if (captureStartedHere) panel_.ToggleCapture();
  if (panel_.Ended()) return;
  if (!panel_.CaptureRunning()) {  // the device would not start: nothing to record
    panel_.ShowSaving(false);
    return;
  }
  const RecordingDefinition definition = panel_.NextRecording();
  const bool opened = definition.Continual ? OpenContinual(definition, captureStartedHere)
                                           : OpenSampled(definition, captureStartedHere);
  if (!opened) return;
  lostFramesAtStart_ = panel_.LostFrames();
  lostFramesShown_ = 0;
  panel_.StartTimer(timerIntervalMs_);
  active_ = true;
  panel_.ShowSaving(true);
  panel_.LockRecordType(true);
  ShowStatus(Progress());
}

bool RecordingControl::MayWriteTo(const std::string& path, bool captureStartedHere) {
  switch (FindRecordingTarget(path)) {
    case RecordingTarget::New:
      return true;
    case RecordingTarget::NotRegular:
      return RefuseStart(NotRegularMessage(path));
    case RecordingTarget::Existing:
      break;
  }
  const bool replace = prompts_.Ask(Q(ReplaceQuestion(path)));
  if (panel_.Ended()) return false;
  if (replace) return true;
  panel_.ShowSaving(false);
  if (captureStartedHere) panel_.ToggleCapture();
  return false;
}

bool RecordingControl::OpenContinual(const RecordingDefinition& definition,
                                     bool captureStartedHere) {
  const WavLayout layout = panel_.CaptureLayout();
  const std::optional<uint32_t> plannedBytes =
      PlannedBytes(definition.CaptureSeconds, layout.ByteRate());
  if (!plannedBytes) return RefuseStart(IntegerOverflowMessage);
  if (!MayWriteTo(definition.FileName, captureStartedHere)) return false;
  const bool proceed = prompts_.Confirm(Q(WavSizeQuestion(*plannedBytes)));
  if (panel_.Ended()) return false;
  if (!proceed) {
    prompts_.Message("O.K. Data will not be saved.");
    panel_.ShowSaving(false);
    panel_.LockRecordType(false);
    panel_.ToggleCapture();
    return false;
  }
  if (FileError error = wavFile_.Open(definition.FileName, layout, *plannedBytes)) {
    return RefuseStart(*error);
  }
  byteRate_ = layout.ByteRate();
  blockAlign_ = std::max<uint32_t>(layout.BlockAlign(), 1);
  // The recording ends with its last planned frame; the timer is there for an input that
  // delivers too little, and waits for frames still on their way before it gives up.
  timerIntervalMs_ = definition.CaptureSeconds * 1000 + panel_.DeliveryMarginMs();
  // Buffers of another rate would not match the header written at the start.
  panel_.SetTimeBaseEnabled(false);
  return true;
}

bool RecordingControl::OpenSampled(const RecordingDefinition& definition,
                                   bool captureStartedHere) {
  if (!MayWriteTo(definition.FileName, captureStartedHere)) return false;
  samplingIntervalMs_ = definition.SamplingIntervalMs;
  if (FileError error = csvFile_.Open(definition.FileName, samplingIntervalMs_)) {
    return RefuseStart(*error);
  }
  timerIntervalMs_ = samplingIntervalMs_;
  plannedSamples_ = PlannedSamples(definition.CaptureSeconds, samplingIntervalMs_);
  savedSamples_ = 0;
  ShowStatus(SavedSamplesText(savedSamples_, plannedSamples_));
  panel_.LetMessagesRun();  // so that the status bar is repainted
  return !panel_.Ended();
}

// The capture stays as the start found or made it.
bool RecordingControl::RefuseStart(const std::string& message) {
  panel_.ShowSaving(false);
  prompts_.Error(Q(message));
  return false;
}

void RecordingControl::TimerTick() {
  if (!active_) return;
  if (!wavFile_.IsOpen()) {
    TakeSample();
    return;
  }
  // The deadline: the input delivered less than the capture time in time. What arrived is kept.
  const FileError error = Close();
  ShowSaved(ShortfallText(wavFile_.PlannedBytes() - wavFile_.WrittenBytes(), byteRate_,
                          decimalSeparator_));
  ReportEnd(error);
}

// A line that failed to reach the file is not counted as saved, so the progress text never
// promises a line the file lacks.
void RecordingControl::TakeSample() {
  const Readouts readouts = panel_.ReadReadouts();
  const std::string line =
      CsvLine(savedSamples_ + 1, samplingIntervalMs_, decimalSeparator_, readouts.A, readouts.B);
  const FileError writeError = csvFile_.Append(line);
  if (!writeError) {
    ++savedSamples_;
    ShowStatus(Progress());
    if (savedSamples_ != plannedSamples_) return;
  }
  const FileError closeError = Close();
  ReportEnd(writeError ? writeError : closeError);
}

void RecordingControl::BufferDone(std::span<const uint8_t> recorded) {
  Append(recorded);
  ShowLostFrames();
}

void RecordingControl::Append(std::span<const uint8_t> recorded) {
  if (!active_ || !wavFile_.IsOpen()) return;
  if (FileError error = wavFile_.Append(recorded)) {
    (void)Close();  // the file is finished already; the failed write is the news
    ShowSaved();
    EndAfterThisPass(error);
    return;
  }
  if (!wavFile_.Complete()) {
    ShowStatus(Progress());
    return;
  }
  const FileError error = Close();
  ShowSaved();
  EndAfterThisPass(error);
}

// A box, and the switch of the capture, run the event loop, and a pass inside them would take
// this same buffer again before it is handed back.
void RecordingControl::EndAfterThisPass(const FileError& error) {
  panel_.AfterThisPass([this, error] { ReportEnd(error); });
}

// The device's count of lost frames only grows while it stays open, and a recording keeps it
// open: the difference is what this recording lost.
void RecordingControl::ShowLostFrames() {
  if (!active_) return;
  const uint64_t lost = panel_.LostFrames() - lostFramesAtStart_;
  if (lost == lostFramesShown_) return;
  lostFramesShown_ = lost;
  ShowStatus(Progress());
}

std::string RecordingControl::Progress() const {
  if (wavFile_.IsOpen()) {
    return WithLostFrames(
        WavProgressText(wavFile_.WrittenBytes(), wavFile_.PlannedBytes(), byteRate_),
        lostFramesShown_);
  }
  return WithLostFrames(SavedSamplesText(savedSamples_, plannedSamples_), lostFramesShown_);
}

// The status bar repaints only when its text changes.
void RecordingControl::ShowStatus(const std::string& text) {
  if (text == statusShown_) return;
  statusShown_ = text;
  panel_.ShowStatus(text);
}

void RecordingControl::ShowSaved(const std::string& shortfall) {
  std::string text = SavedFramesText(wavFile_.WrittenBytes() / blockAlign_);
  if (!shortfall.empty() && !wavFile_.Complete()) text += ", " + shortfall;
  ShowStatus(WithLostFrames(text, lostFramesShown_));
}

void RecordingControl::End() {
  if (!active_ && !wavFile_.IsOpen() && !csvFile_.IsOpen()) return;
  const bool continual = wavFile_.IsOpen();
  const FileError error = Close();
  if (continual) ShowSaved();
  if (error) prompts_.Error(Q(*error));
}

// Nothing here lets pending messages run, so no buffer can reach a file being closed.
FileError RecordingControl::Close() {
  panel_.StopTimer();
  FileError wavError = wavFile_.Finish();
  FileError csvError = csvFile_.Close();
  active_ = false;
  panel_.ShowSaving(false);
  panel_.LockRecordType(false);
  panel_.SetTimeBaseEnabled(true);
  return wavError ? wavError : csvError;
}

// Every end of a recording switches the capture over once: a capture that runs for the
// recording stops, one that the user stopped meanwhile starts again.
void RecordingControl::ReportEnd(const FileError& error) {
  if (error) prompts_.Error(Q(*error));
  panel_.ToggleCapture();
}

}  // namespace record
