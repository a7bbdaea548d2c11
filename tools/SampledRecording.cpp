#include "tools/SampledRecording.h"

#include "audio/CaptureConstants.h"
#include "record/CsvLine.h"
#include "record/SamplingPeriod.h"

namespace tools {

namespace {

constexpr const char* LineEnd = "\r\n";
// What the readouts show before the first buffer of a run.
constexpr const char* StartCaption = "0  ";

}  // namespace

SampledRecording::SampledRecording(std::ostream& out, uint32_t captureSeconds,
                                   uint32_t intervalMs, uint32_t sampleRate,
                                   char decimalSeparator)
    : out_(out),
      intervalMs_(intervalMs),
      sampleRate_(sampleRate),
      decimalSeparator_(decimalSeparator),
      plannedSamples_(record::PlannedSamples(captureSeconds, intervalMs)),
      displayA_(StartCaption),
      displayB_(StartCaption) {
  out_ << record::CsvHeader << LineEnd;
}

void SampledRecording::BufferDone(uint64_t buffer, const std::string& displayA,
                                  const std::string& displayB) {
  WriteTicksBefore(buffer);
  displayA_ = displayA;
  displayB_ = displayB;
}

void SampledRecording::Finish() { WriteTicksBefore(UINT64_MAX); }

// Whole milliseconds times the rate against the buffer's frames times 1000, so that a buffer
// completing on a tick is exactly on it. With the longest capture time and any 32-bit rate the
// product stays below 2^64.
uint64_t SampledRecording::BuffersCompletedBy(uint64_t tick) const {
  return tick * intervalMs_ * sampleRate_ / (uint64_t{audio::FramesPerBuffer} * 1000);
}

void SampledRecording::WriteTicksBefore(uint64_t buffer) {
  while (!Complete() && BuffersCompletedBy(nextTick_) <= buffer) {
    out_ << record::CsvLine(nextTick_, intervalMs_, decimalSeparator_, displayA_, displayB_)
         << LineEnd;
    ++nextTick_;
  }
}

}  // namespace tools
