#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

#include "platform/waveout/WaveOut.h"

namespace waveout {

// The buffer bookkeeping that every playback device shares: which buffers are queued and in
// what order, how far the front one is played, and how much silence stood in for a missing
// buffer. Not thread-safe: a device with a thread of its own guards it.
class PlayQueue {
 public:
  explicit PlayQueue(unsigned channels) : channels_(channels) {}

  // InvalidBuffer for a buffer without frames, StillQueued for one already queued; otherwise
  // clears its done flag and queues it at the back.
  WaveOutResult Add(PlayBuffer& buffer);
  bool Empty() const { return queued_.empty(); }
  // The frames that the queue holds unplayed.
  uint64_t QueuedFrames() const;

  // Fills frames (whole interleaved frames) with what is queued, in order, and the rest with
  // silence, which counts as underrun when countSilence. Returns how many buffers it handed
  // back, played to their end.
  std::size_t Take(std::span<int16_t> frames, bool countSilence);
  // Hands back every queued buffer; returns how many.
  std::size_t HandBackAll();
  uint64_t UnderrunFrames() const { return underrun_; }

 private:
  unsigned channels_;
  std::deque<PlayBuffer*> queued_;
  std::size_t frontPlayed_ = 0;  // frames of the front buffer played so far
  uint64_t underrun_ = 0;
};

}  // namespace waveout
