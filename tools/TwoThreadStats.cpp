/*
 * Measures channels A and B on a thread each while the caller reads ahead, and writes their lines
 * in buffer order. ReadBatch fills one of two slots and raises handed_; each MeasureSide thread
 * takes the batches in turn and raises its Done; WriteBefore waits for both before merging their
 * text. A slot is refilled only after its lines are written, so its contents need no lock, while
 * the counts the threads wait on change under mutex_. The caller has to end with Finish, as the
 * destructor writes nothing.
 */
#include "tools/TwoThreadStats.h"

#include <sched.h>

#include <algorithm>

#include "tools/StatsOutput.h"

namespace tools {

namespace {

// Enough buffers a batch that handing one over costs nothing beside measuring it: some 0.25 ms
// of work a channel, 256 KiB of frames.
constexpr int32_t BatchBuffers = 16;
constexpr std::size_t BufferSamples = 2 * audio::FramesPerBuffer;

}  // namespace

TwoThreadStats::TwoThreadStats(const measure::AnalyserChoices& choices,
                               const measure::AnalysisResult& pass,
                               const measure::PanelSnapshot& panel,
                               const measure::Calibration& calibration, uint32_t sampleRate,
                               std::ostream& out)
    : pass_(pass), calibration_(calibration), sampleRate_(sampleRate), out_(out) {
  for (Batch& batch : batches_) batch.Frames.resize(BatchBuffers * BufferSamples);
  for (int32_t s = 0; s < 2; ++s) {
    Side& side = sides_[s];
    side.Of = s == 0 ? measure::Channel::A : measure::Channel::B;
    side.Panel = panel;
    (side.Of == measure::Channel::A ? side.Panel.B : side.Panel.A).SwitchDown = false;
    side.Measure.SetChoices(choices);
  }
  // The threads start last, because they use the sides and batches set up above.
  for (int32_t s = 0; s < 2; ++s) threads_[s] = std::thread([this, s] { MeasureSide(sides_[s]); });
}

TwoThreadStats::~TwoThreadStats() {
  {
    // Taken so that a thread between testing its condition and falling asleep cannot miss the
    // change.
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

int32_t TwoThreadStats::UsableThreads() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  // Counts the cores this process may use, not the machine's: pinned to one core of eight, it gets
  // 1.
  return CPU_COUNT(&cores) >= 2 ? 2 : 1;
}

measure::BufferFrames TwoThreadStats::FramesOf(const Batch& batch, int32_t index) {
  return measure::BufferFrames(
      batch.Frames.data() + static_cast<std::size_t>(index) * BufferSamples, BufferSamples);
}

measure::BufferFrames TwoThreadStats::Buffer(int32_t index) const {
  // Needs a ReadBatch before it: after the first, handed_ is 1 and the slot is 0.
  return FramesOf(batches_[(handed_ - 1) % 2], index);
}

uint64_t TwoThreadStats::ReadBatch(WavReader& reader, uint64_t most) {
  // The batch two before this one held its place.
  if (handed_ >= 2) WriteBefore(handed_ - 1);
  Batch& batch = batches_[handed_ % 2];
  batch.First = handed_ == 0 ? 0
                             : batches_[(handed_ - 1) % 2].First +
                                   static_cast<uint64_t>(batches_[(handed_ - 1) % 2].Count);
  const auto buffers = static_cast<std::size_t>(std::min<uint64_t>(most, BatchBuffers));
  const uint64_t frames =
      reader.Read(std::span<int16_t>(batch.Frames.data(), buffers * BufferSamples));
  // Frames beyond the last whole buffer are returned but not measured: 10000 frames at 4096 a
  // buffer make a Count of 2.
  batch.Count = static_cast<int32_t>(frames / audio::FramesPerBuffer);
  {
    // Raised only once the batch is complete; the lock makes its contents visible to the threads.
    const std::lock_guard lock(mutex_);
    ++handed_;
  }
  changed_.notify_all();
  return frames;
}

void TwoThreadStats::Finish() { WriteBefore(handed_); }

void TwoThreadStats::WriteBefore(uint64_t end) {
  for (; written_ < end; ++written_) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] {
        return failure_ || (sides_[0].Done > written_ && sides_[1].Done > written_);
      });
      // Brings an exception from a measuring thread to the caller's thread.
      if (failure_) std::rethrow_exception(failure_);
    }
    // Each buffer's line of A, then its line of B.
    const Batch& batch = batches_[written_ % 2];
    text_.clear();
    std::size_t a = 0, b = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(batch.Count); ++i) {
      // The line runs from the previous end to this one: with ends 90 and 185, the second buffer's
      // is characters 90 to 184.
      text_.append(batch.Text[0], a, batch.Ends[0][i] - a);
      text_.append(batch.Text[1], b, batch.Ends[1][i] - b);
      a = batch.Ends[0][i];
      b = batch.Ends[1][i];
    }
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
  }
}

void TwoThreadStats::MeasureSide(Side& side) {
  const auto s = static_cast<std::size_t>(side.Of);
  const char name = side.Of == measure::Channel::A ? 'A' : 'B';
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || handed_ > side.Done; });
      // Tests the count and not stop_, so batches already handed over are still measured before
      // the thread ends.
      if (handed_ == side.Done) return;
    }
    Batch& batch = batches_[side.Done % 2];
    try {
      batch.Text[s].clear();
      batch.Ends[s].clear();
      for (int32_t i = 0; i < batch.Count; ++i) {
        const measure::AnalyserResult& result =
            side.Measure.Analyse(FramesOf(batch, i), pass_, side.Panel, calibration_, sampleRate_);
        AppendStatsLine(batch.Text[s], batch.First + static_cast<uint64_t>(i), name,
                        side.Of == measure::Channel::A ? result.A : result.B);
        batch.Ends[s].push_back(batch.Text[s].size());
      }
    } catch (...) {
      // An exception leaving the thread would end the program. Done is raised below even so, and
      // the thread goes on to the next batch.
      const std::lock_guard lock(mutex_);
      failure_ = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      ++side.Done;
    }
    changed_.notify_all();
  }
}

}  // namespace tools
