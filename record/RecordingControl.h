#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/ui/Prompts.h"
#include "record/CsvRecorder.h"
#include "record/FileError.h"
#include "record/RecordingPanel.h"
#include "record/WavRecorder.h"

namespace record {

// The recordings of the front panel: continual to WAV, ended once its planned frames are in the
// file (the timer is only a deadline for an input that delivers too little), and sampled to
// CSV, one line of the readouts at each tick of the timer. It speaks to the window through the
// panel and to the user through the prompts.
class RecordingControl {
 public:
  RecordingControl(RecordingPanel& panel, ui::Prompts& prompts, char decimalSeparator);

  bool Active() const { return active_; }

  // The Saving button: starts a recording as the dialog defines it, or ends the running one.
  void SavingClick();
  // The timer: the deadline of a continual recording, the next line of a sampled one.
  void TimerTick();
  // A step of every buffer pass: the bytes the device recorded in the buffer go on in a running
  // continual recording, which ends with its last planned frame, and frames lost meanwhile are
  // told in the status bar.
  void BufferDone(std::span<const uint8_t> recorded);
  // Ends any running recording with everything written kept (shutdown, a failing device, a
  // fatal failure); a file error goes to the error box.
  void End();

 private:
  void Start();
  // Whether the recording may go to the file: a new name, or an existing file the user agrees
  // to replace. A capture that was started for the recording is stopped again when it may not.
  bool MayWriteTo(const std::string& path, bool captureStartedHere);
  // The two kinds' own steps of a start; false when the start ends there.
  bool OpenContinual(const RecordingDefinition& definition, bool captureStartedHere);
  bool OpenSampled(const RecordingDefinition& definition, bool captureStartedHere);
  bool RefuseStart(const std::string& message);
  void TakeSample();
  void Append(std::span<const uint8_t> recorded);
  // The end of a continual recording once its last planned frame is in the file, or once a
  // write failed; told when the pass is over.
  void EndAfterThisPass(const FileError& error);
  void ShowLostFrames();
  // The running recording's progress, with the frames lost since the start when there are any.
  std::string Progress() const;
  void ShowStatus(const std::string& text);
  // What a finished continual recording holds; shortfall is said after it when not empty.
  void ShowSaved(const std::string& shortfall = "");
  // Back to idle with everything written kept: the error of closing the file, if any.
  FileError Close();
  void ReportEnd(const FileError& error);

  RecordingPanel& panel_;
  ui::Prompts& prompts_;
  char decimalSeparator_;
  bool active_ = false;
  // A continual recording holds its WAV file open from its start to its end.
  WavRecorder wavFile_;
  CsvRecorder csvFile_;
  uint32_t byteRate_ = 0;
  uint32_t blockAlign_ = 1;
  uint32_t timerIntervalMs_ = 0;
  uint32_t samplingIntervalMs_ = 0;
  uint32_t plannedSamples_ = 0;
  uint32_t savedSamples_ = 0;
  uint64_t lostFramesAtStart_ = 0;  // the device's count when the recording started
  uint64_t lostFramesShown_ = 0;
  std::string statusShown_;
};

}  // namespace record
