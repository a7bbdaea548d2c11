#include "tools/TwoThreadStats.h"

#include <sched.h>

#include <algorithm>

#include "tools/StatsOutput.h"

namespace tools {

namespace {

// Enough buffers a batch that handing one over costs nothing beside measuring it: some 0.4 ms
// of work a channel, 512 KiB of frames.
constexpr int32_t BatchBuffers = 32;
constexpr std::size_t BufferSamples = 2 * audio::FramesPerBuffer;

PanelSnapshot WithOnly(const PanelSnapshot& panel, Channel channel) {
  PanelSnapshot only = panel;
  (channel == Channel::A ? only.B : only.A).SwitchDown = false;
  return only;
}

}  // namespace

TwoThreadStats::TwoThreadStats(const AnalyserChoices& choices, const AnalysisResult& pass,
                               const PanelSnapshot& panel, const Calibration& calibration,
                               uint32_t sampleRate, std::ostream& out)
    : pass_(pass),
      panelA_(WithOnly(panel, Channel::A)),
      panelB_(WithOnly(panel, Channel::B)),
      calibration_(calibration),
      sampleRate_(sampleRate),
      out_(out) {
  analyserA_.SetChoices(choices);
  analyserB_.SetChoices(choices);
  for (Batch& batch : batches_) {
    batch.Frames.resize(BatchBuffers * BufferSamples);
    batch.A.resize(BatchBuffers);
    batch.B.resize(BatchBuffers);
  }
  worker_ = std::thread([this] { MeasureB(); });
}

TwoThreadStats::~TwoThreadStats() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

int32_t TwoThreadStats::UsableThreads() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return CPU_COUNT(&cores) >= 2 ? 2 : 1;
}

BufferFrames TwoThreadStats::FramesOf(const Batch& batch, int32_t index) {
  return BufferFrames(batch.Frames.data() + static_cast<std::size_t>(index) * BufferSamples,
                      BufferSamples);
}

void TwoThreadStats::Add(BufferFrames frames) {
  Batch& batch = batches_[filling_];
  std::copy(frames.begin(), frames.end(),
            batch.Frames.begin() + static_cast<std::ptrdiff_t>(batch.Count * BufferSamples));
  if (++batch.Count == BatchBuffers) Dispatch();
}

void TwoThreadStats::Finish() {
  if (batches_[filling_].Count > 0) Dispatch();
  WritePending();
}

void TwoThreadStats::Dispatch() {
  WritePending();
  Batch& batch = batches_[filling_];
  {
    const std::lock_guard lock(mutex_);
    handedBatch_ = filling_;
    ++handed_;
  }
  changed_.notify_all();
  pending_ = true;
  for (int32_t i = 0; i < batch.Count; ++i) {
    batch.A[static_cast<std::size_t>(i)] =
        analyserA_.Analyse(FramesOf(batch, i), pass_, panelA_, calibration_, sampleRate_).A;
  }
  Batch& next = batches_[1 - filling_];
  next.First = batch.First + static_cast<uint64_t>(batch.Count);
  next.Count = 0;
  filling_ = 1 - filling_;
}

void TwoThreadStats::WritePending() {
  if (!pending_) return;
  pending_ = false;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_ == handed_; });
    if (failure_) std::rethrow_exception(failure_);
  }
  const Batch& batch = batches_[1 - filling_];
  for (int32_t i = 0; i < batch.Count; ++i) {
    merged_.A = batch.A[static_cast<std::size_t>(i)];
    merged_.B = batch.B[static_cast<std::size_t>(i)];
    WriteStats(out_, line_, batch.First + static_cast<uint64_t>(i), merged_);
  }
}

void TwoThreadStats::MeasureB() {
  for (;;) {
    int32_t index = 0;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stop_ || handed_ != done_; });
      if (handed_ == done_) return;
      index = handedBatch_;
    }
    Batch& batch = batches_[index];
    try {
      for (int32_t i = 0; i < batch.Count; ++i) {
        batch.B[static_cast<std::size_t>(i)] =
            analyserB_.Analyse(FramesOf(batch, i), pass_, panelB_, calibration_, sampleRate_).B;
      }
    } catch (...) {
      const std::lock_guard lock(mutex_);
      failure_ = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      ++done_;
    }
    changed_.notify_all();
  }
}

}  // namespace tools
