#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "record/WavHeader.h"

namespace record {

// The next recording as the capture definition dialog describes it.
struct RecordingDefinition {
  bool Continual = true;  // to WAV; else sampled to CSV
  std::string FileName;
  uint32_t CaptureSeconds = 0;
  uint32_t SamplingIntervalMs = 0;  // of a sampled recording
};

// The two readout captions as the CSV file takes them.
struct Readouts {
  std::string A;
  std::string B;
};

// What a recording needs of the window that runs it: the capture, the controls it reads and
// shows on, and the timer that paces it.
class RecordingPanel {
 public:
  virtual ~RecordingPanel() = default;

  virtual bool CaptureRunning() const = 0;
  // Starts a stopped capture or stops a running one, as the Start/Stop button does.
  virtual void ToggleCapture() = 0;
  virtual WavLayout CaptureLayout() const = 0;
  // The device's count of lost frames; it only grows while the device stays open.
  virtual uint64_t LostFrames() const = 0;
  // How long after their time the last frames of a recording may still be on their way: the
  // device's ring, and the buffer that has to fill before it comes back.
  virtual uint32_t DeliveryMarginMs() const = 0;

  // Toggling the capture, a box and LetMessagesRun let pending messages run, and any of them
  // may end the program: a recording asks Ended() after each.
  virtual bool Ended() const = 0;
  virtual void LetMessagesRun() = 0;
  // Runs the step once the buffer pass under way is over, unless the program has ended by then.
  virtual void AfterThisPass(std::function<void()> step) = 0;

  virtual RecordingDefinition NextRecording() const = 0;
  // While a recording runs its kind cannot be changed in the dialog.
  virtual void LockRecordType(bool locked) = 0;
  virtual void ShowSaving(bool recording) = 0;
  // The status bar's text; an empty one clears it.
  virtual void ShowStatus(const std::string& text) = 0;
  virtual void SetTimeBaseEnabled(bool enabled) = 0;
  virtual Readouts ReadReadouts() const = 0;

  virtual void StartTimer(uint32_t intervalMs) = 0;
  virtual void StopTimer() = 0;
};

}  // namespace record
