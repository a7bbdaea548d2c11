#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace tools {

// The CSV file that a sampled recording writes while the capture runs through a WAV file: the
// recording and the capture start together at the file's first frame, buffer k completes at
// (k + 1) x 4096 / sampleRate seconds, and each tick writes the readouts of the last buffer
// completed by then (one completing on the tick itself included).
class SampledRecording {
 public:
  // Writes the header line.
  SampledRecording(std::ostream& out, uint32_t captureSeconds, uint32_t intervalMs,
                   uint32_t sampleRate, char decimalSeparator);

  // Buffer `buffer` (counted from 0, one after the other) completes with these readout
  // captions: the ticks before it are written with the captions of the buffer before.
  void BufferDone(uint64_t buffer, const std::string& displayA, const std::string& displayB);
  // The capture has ended: the remaining ticks repeat the last captions, as the panel keeps
  // them after a stop.
  void Finish();

  // Every tick is written; later buffers change nothing.
  bool Complete() const { return nextTick_ > plannedSamples_; }
  // The buffers that complete by the last tick.
  uint64_t BuffersNeeded() const { return BuffersCompletedBy(plannedSamples_); }

 private:
  uint64_t BuffersCompletedBy(uint64_t tick) const;
  void WriteTicksBefore(uint64_t buffer);

  std::ostream& out_;
  uint32_t intervalMs_;
  uint32_t sampleRate_;
  char decimalSeparator_;
  uint32_t plannedSamples_;
  uint32_t nextTick_ = 1;
  std::string displayA_;
  std::string displayB_;
};

}  // namespace tools
