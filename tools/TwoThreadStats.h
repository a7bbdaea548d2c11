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

namespace tools {

// The --stats lines of both channels, measured on two threads: each channel has an analyser of
// its own, A's on the calling thread and B's on a second one, a batch of buffers at a time. A
// channel's figures owe nothing to the other channel's, so that the lines are, to the byte, those
// of one analyser measuring both. While B's thread measures a batch, the calling thread measures
// A's side of it and then reads the next; the lines of a batch are written, in order, once both
// are done with it.
class TwoThreadStats {
 public:
  TwoThreadStats(const AnalyserChoices& choices, const AnalysisResult& pass,
                 const PanelSnapshot& panel, const Calibration& calibration, uint32_t sampleRate,
                 std::ostream& out);
  ~TwoThreadStats();
  TwoThreadStats(const TwoThreadStats&) = delete;
  TwoThreadStats& operator=(const TwoThreadStats&) = delete;

  // Takes the next buffer (numbered from 0); a full batch is measured and written here.
  void Add(BufferFrames frames);
  // Measures and writes what is left.
  void Finish();

  // The threads worth running: two where this process may run on two cores or more.
  static int32_t UsableThreads();

 private:
  struct Batch {
    uint64_t First = 0;  // the number of its first buffer
    int32_t Count = 0;
    std::vector<int16_t> Frames;
    std::vector<AnalyserChannel> A;
    std::vector<AnalyserChannel> B;
  };

  // Hands the batch being filled to B's thread, measures its A side, and starts the other.
  void Dispatch();
  // Waits for B's thread to finish the batch handed to it, then writes that batch's lines.
  void WritePending();
  void MeasureB();
  static BufferFrames FramesOf(const Batch& batch, int32_t index);

  Analyser analyserA_;
  Analyser analyserB_;
  AnalysisResult pass_;
  PanelSnapshot panelA_;  // the panel with B switched off
  PanelSnapshot panelB_;  // and with A switched off
  Calibration calibration_;
  uint32_t sampleRate_;
  std::ostream& out_;
  std::string line_;
  AnalyserResult merged_;

  Batch batches_[2];
  int32_t filling_ = 0;   // the batch that Add fills
  bool pending_ = false;  // the other batch is with B's thread or not yet written

  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t handed_ = 0;  // batches handed to B's thread
  uint64_t done_ = 0;    // and measured by it
  int32_t handedBatch_ = 0;
  bool stop_ = false;
  std::exception_ptr failure_;
  std::thread worker_;
};

}  // namespace tools
