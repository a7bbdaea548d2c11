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

// The recordings of the front panel: continual to WAV, ended by the timer after the capture
// time, and sampled to CSV, one line of the readouts at each tick of the timer. It speaks to
// the window through the panel and to the user through the prompts.
class RecordingControl {
 public:
  RecordingControl(RecordingPanel& panel, ui::Prompts& prompts, char decimalSeparator);

  bool Active() const { return active_; }

  // The Saving button: starts a recording as the dialog defines it, or ends the running one.
  void SavingClick();
  // The timer: the end of a continual recording, the next line of a sampled one.
  void TimerTick();
  // A step of every buffer pass: the bytes the device recorded in the buffer go on in a running
  // continual recording, and frames lost meanwhile are told in the status bar.
  void BufferDone(std::span<const uint8_t> recorded);
  // Ends any running recording with everything written kept (shutdown, a failing device, a
  // fatal failure); a file error goes to the error box.
  void End();

 private:
  void Start();
  // The two kinds' own steps of a start; false when the start ends there.
  bool OpenContinual(const RecordingDefinition& definition);
  bool OpenSampled(const RecordingDefinition& definition);
  bool RefuseStart(const std::string& message);
  void TakeSample();
  void Append(std::span<const uint8_t> recorded);
  void ShowLostFrames();
  // A sampled recording's progress, and the frames lost since the start when there are any.
  std::string Status() const;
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
  uint32_t timerIntervalMs_ = 0;
  uint32_t samplingIntervalMs_ = 0;
  uint32_t plannedSamples_ = 0;
  uint32_t savedSamples_ = 0;
  uint64_t lostFramesAtStart_ = 0;  // the device's count when the recording started
  uint64_t lostFramesShown_ = 0;
};

}  // namespace record
