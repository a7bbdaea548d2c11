#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "measure/Analyser.h"
#include "tools/WavReader.h"

namespace tools {

// The --stats lines of both channels, measured on two threads of their own, a channel each, a
// batch of buffers at a time, while the calling thread reads the next batch and writes the
// lines of the one before. Each channel has an analyser of its own: a channel's figures owe
// nothing to the other channel's, so that the lines are, to the byte, those of one analyser
// measuring both. The frames are read straight into the batch: the kernel's copy is the only.
class TwoThreadStats {
 public:
  TwoThreadStats(const measure::AnalyserChoices& choices, const measure::AnalysisResult& pass,
                 const measure::PanelSnapshot& panel, const measure::Calibration& calibration,
                 uint32_t sampleRate, std::ostream& out);
  ~TwoThreadStats();
  TwoThreadStats(const TwoThreadStats&) = delete;
  TwoThreadStats& operator=(const TwoThreadStats&) = delete;

  // Reads the next batch of whole buffers (at most most of them) from reader and hands it to
  // the channels' threads; returns the frames read, fewer than a batch's only at the end.
  uint64_t ReadBatch(WavReader& reader, uint64_t most);
  // Buffer index of the batch just read, as it was read.
  measure::BufferFrames Buffer(int32_t index) const;
  // Waits for the channels' threads and writes the lines not yet written.
  void Finish();

  // The threads worth running: two where this process may run on two cores or more.
  static int32_t UsableThreads();

 private:
  struct Batch {
    uint64_t First = 0;  // the number of its first buffer
    int32_t Count = 0;
    std::vector<int16_t> Frames;
    // Each channel's lines, one after the other, and where each buffer's ends.
    std::string Text[2];
    std::vector<std::size_t> Ends[2];
  };
  struct Side {
    measure::Channel Of = measure::Channel::A;
    measure::Analyser Measure;
    measure::PanelSnapshot Panel;  // with the other channel switched off
    uint64_t Done = 0;             // batches measured
  };

  // Writes the lines of every batch before batch end, each once both channels have it.
  void WriteBefore(uint64_t end);
  void MeasureSide(Side& side);
  static measure::BufferFrames FramesOf(const Batch& batch, int32_t index);

  measure::AnalysisResult pass_;
  measure::Calibration calibration_;
  uint32_t sampleRate_;
  std::ostream& out_;
  std::string text_;
  Batch batches_[2];  // batch n in batches_[n % 2]
  uint64_t written_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t handed_ = 0;  // batches read and handed to the channels' threads
  bool stop_ = false;
  std::exception_ptr failure_;
  Side sides_[2];
  std::thread threads_[2];
};

}  // namespace tools
