#include "record/RecordingControl.h"

#include <optional>

#include "platform/ui/QtString.h"
#include "record/CsvLine.h"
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
  ReportEnd(Close());
}

void RecordingControl::Start() {
  if (!panel_.CaptureRunning()) panel_.ToggleCapture();
  if (panel_.Ended()) return;
  if (!panel_.CaptureRunning()) {  // the device would not start: nothing to record
    panel_.ShowSaving(false);
    return;
  }
  const RecordingDefinition definition = panel_.NextRecording();
  const bool opened =
      definition.Continual ? OpenContinual(definition) : OpenSampled(definition);
  if (!opened) return;
  lostFramesAtStart_ = panel_.LostFrames();
  lostFramesShown_ = 0;
  panel_.StartTimer(timerIntervalMs_);
  active_ = true;
  panel_.ShowSaving(true);
  panel_.LockRecordType(true);
}

bool RecordingControl::OpenContinual(const RecordingDefinition& definition) {
  const WavLayout layout = panel_.CaptureLayout();
  const std::optional<uint32_t> plannedBytes =
      PlannedBytes(definition.CaptureSeconds, layout.ByteRate());
  if (!plannedBytes) return RefuseStart(IntegerOverflowMessage);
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
  timerIntervalMs_ = definition.CaptureSeconds * 1000;
  // Buffers of another rate would not match the header written at the start.
  panel_.SetTimeBaseEnabled(false);
  return true;
}

bool RecordingControl::OpenSampled(const RecordingDefinition& definition) {
  samplingIntervalMs_ = definition.SamplingIntervalMs;
  if (FileError error = csvFile_.Open(definition.FileName, samplingIntervalMs_)) {
    return RefuseStart(*error);
  }
  timerIntervalMs_ = samplingIntervalMs_;
  plannedSamples_ = PlannedSamples(definition.CaptureSeconds, samplingIntervalMs_);
  savedSamples_ = 0;
  panel_.ShowStatus(SavedSamplesText(savedSamples_, plannedSamples_));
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
  ReportEnd(Close());
  // A note of lost frames stays for the user who comes back after the end.
  if (lostFramesShown_ == 0) panel_.ShowStatus("");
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
    panel_.ShowStatus(Status());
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
  const FileError error = wavFile_.Append(recorded);
  if (!error) return;
  (void)Close();  // the file is finished already; the failed write is the news
  // A box runs the event loop, and a pass inside it would take this same buffer again before
  // it is handed back; the user hears of the failure once this pass is over.
  panel_.AfterThisPass([this, error] { ReportEnd(error); });
}

// The device's count of lost frames only grows while it stays open, and a recording keeps it
// open: the difference is what this recording lost.
void RecordingControl::ShowLostFrames() {
  if (!active_) return;
  const uint64_t lost = panel_.LostFrames() - lostFramesAtStart_;
  if (lost == lostFramesShown_) return;
  lostFramesShown_ = lost;
  panel_.ShowStatus(Status());
}

std::string RecordingControl::Status() const {
  const std::string lost = "frames lost: " + std::to_string(lostFramesShown_);
  if (wavFile_.IsOpen()) return "Recording, " + lost;
  const std::string saved = SavedSamplesText(savedSamples_, plannedSamples_);
  return lostFramesShown_ == 0 ? saved : saved + ", " + lost;
}

void RecordingControl::End() {
  if (!active_ && !wavFile_.IsOpen() && !csvFile_.IsOpen()) return;
  if (FileError error = Close()) prompts_.Error(Q(*error));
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
