#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_set>
#include <vector>

#include "platform/wavein/WaveIn.h"

namespace wavein {

// The buffer bookkeeping that every device shares: which headers are prepared, which are queued
// and in what order, how far the front one is filled, and a ring for the frames that arrive
// while no buffer is queued. A source that delivers in bursts, or a window that holds both
// buffers for a while, then loses nothing until the ring is full. Samples are signed 16-bit; a
// frame is one sample per channel. Not thread-safe: a device with a thread of its own guards it.
// How much every backend's ring holds, in seconds of frames at the rate the device delivers.
inline constexpr uint32_t RingSeconds = 2;

class BufferQueue {
 public:
  // ringFrames 0: no ring, frames that find no queued buffer are lost at once.
  explicit BufferQueue(unsigned channels, size_t ringFrames = 0);

  // InvalidBuffer for a header without memory or with a length that is not whole frames.
  WaveInResult Prepare(CaptureBuffer& header);
  // NotPrepared for a header that is not prepared, StillQueued for one already queued; otherwise
  // clears its done flag and bytesRecorded and queues it at the back.
  WaveInResult Add(CaptureBuffer& header);
  // StillQueued for a queued header; unpreparing a header that is not prepared is harmless.
  WaveInResult Unprepare(CaptureBuffer& header);

  const std::deque<CaptureBuffer*>& Queued() const { return queued_; }
  bool Empty() const { return queued_.empty(); }
  // Frames that still fit into the front buffer; 0 when nothing is queued.
  size_t FrontSpace() const;
  // Appends interleaved frames to the front buffer as little-endian samples, as many as fit;
  // returns how many were taken. Past the ring: for a source that fills buffers itself.
  size_t Write(const int16_t* frames, size_t frameCount);

  // Takes frames the device delivered, in order: into the queued buffers first, the rest into
  // the ring; frames that fit in neither are lost and counted. Returns how many buffers it
  // handed back full (the caller notifies that many times).
  size_t Push(const int16_t* frames, size_t frameCount);
  // Moves what the ring holds into the queued buffers (after an Add); returns how many
  // buffers it handed back full.
  size_t Drain();
  // Frames lost because the ring was full, since creation.
  uint64_t LostFrames() const { return lost_; }
  // Frames offered to Push since creation, kept or lost.
  uint64_t PushedFrames() const { return pushed_; }
  // Frames waiting in the ring.
  size_t RingFrames() const { return ringCount_; }
  // Frames that a Push takes now without losing any: the room in the queued buffers and in
  // the ring.
  size_t Room() const;
  // Drops what the ring holds.
  void ClearRing() { ringHead_ = ringCount_ = 0; }

  // The stop: fills the front buffer from the ring as far as it goes and hands it back, however
  // full. The rest of the ring is newer audio of a capture that ends here, and is dropped, so
  // that a start later goes on with frames of its own time. Returns false when nothing is
  // queued.
  bool HandBackFront();
  // The reset: as HandBackFront, then hands back the rest of the queue empty; returns how many.
  size_t HandBackAll();

 private:
  bool IsQueued(const CaptureBuffer& header) const;
  // Writes what fits of frames into the queued buffers, handing back each one filled; returns
  // how many frames were taken and adds the buffers handed back to handedBack.
  size_t Fill(const int16_t* frames, size_t frameCount, size_t& handedBack);
  void HandBack();

  unsigned channels_;
  size_t frameBytes_;
  std::unordered_set<const CaptureBuffer*> prepared_;
  std::deque<CaptureBuffer*> queued_;
  size_t frontFrames_ = 0;  // frames written into the front buffer so far

  std::vector<int16_t> ring_;  // interleaved frames; the capacity never changes
  size_t ringCapacity_;        // in frames
  size_t ringHead_ = 0;        // oldest frame waiting
  size_t ringCount_ = 0;       // frames waiting
  uint64_t lost_ = 0;
  uint64_t pushed_ = 0;
};

}  // namespace wavein
