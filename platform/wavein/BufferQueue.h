#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_set>

#include "platform/wavein/WaveIn.h"

namespace wavein {

// The buffer bookkeeping that every device shares: which headers are prepared, which are queued
// and in what order, and how far the front one is filled. Samples are signed 16-bit; a frame is
// one sample per channel. Not thread-safe: a device with a thread of its own guards it.
class BufferQueue {
 public:
  explicit BufferQueue(unsigned channels);

  // InvalidBuffer for a header without memory or with a length that is not whole frames.
  WaveInResult Prepare(WaveHeader& header);
  // NotPrepared for a header that is not prepared, StillQueued for one already queued; otherwise
  // clears its done flag and bytesRecorded and queues it at the back.
  WaveInResult Add(WaveHeader& header);
  // StillQueued for a queued header; unpreparing a header that is not prepared is harmless.
  WaveInResult Unprepare(WaveHeader& header);

  const std::deque<WaveHeader*>& Queued() const { return queued_; }
  bool Empty() const { return queued_.empty(); }
  // Frames that still fit into the front buffer; 0 when nothing is queued.
  size_t FrontSpace() const;
  // Appends interleaved frames to the front buffer as little-endian samples, as many as fit;
  // returns how many were taken.
  size_t Write(const int16_t* frames, size_t frameCount);
  // Hands the front buffer back: sets bytesRecorded to what was written, then the done flag.
  // Returns false when nothing is queued.
  bool HandBackFront();
  // Hands back every queued buffer in order; returns how many.
  size_t HandBackAll();

 private:
  bool IsQueued(const WaveHeader& header) const;

  unsigned channels_;
  size_t frameBytes_;
  std::unordered_set<const WaveHeader*> prepared_;
  std::deque<WaveHeader*> queued_;
  size_t frontFrames_ = 0;  // frames written into the front buffer so far
};

}  // namespace wavein
