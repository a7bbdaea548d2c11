/*
 * Keeps the queued buffers in order and turns them into a continuous run of samples. Add puts a
 * buffer at the back, Take copies from the front and sets the done flag of each buffer it uses up,
 * and HandBackAll gives up the rest unplayed. The queue holds pointers only, so a buffer must stay
 * alive until its flag is set.
 */
#include "platform/waveout/PlayQueue.h"

#include <algorithm>

namespace waveout {

const char* Describe(WaveOutResult result) {
  switch (result) {
    case WaveOutResult::Ok: return "no error";
    case WaveOutResult::BadDevice: return "the playback device is not there";
    case WaveOutResult::BadFormat: return "the playback device cannot play this format";
    case WaveOutResult::InvalidBuffer: return "a buffer without frames";
    case WaveOutResult::StillQueued: return "the buffer is still queued";
    case WaveOutResult::Failed: return "the playback device failed";
  }
  return "unknown error";
}

WaveOutResult PlayQueue::Add(PlayBuffer& buffer) {
  if (buffer.Frames == nullptr || buffer.FrameCount == 0) return WaveOutResult::InvalidBuffer;
  if (std::find(queued_.begin(), queued_.end(), &buffer) != queued_.end()) {
    return WaveOutResult::StillQueued;
  }
  buffer.Flags.store(0, std::memory_order_relaxed);
  queued_.push_back(&buffer);
  return WaveOutResult::Ok;
}

uint64_t PlayQueue::QueuedFrames() const {
  uint64_t frames = 0;
  for (const PlayBuffer* buffer : queued_) frames += buffer->FrameCount;
  // Cannot go below zero, as frontPlayed_ returns to 0 whenever the front buffer leaves the queue.
  return frames - frontPlayed_;
}

std::size_t PlayQueue::Take(std::span<int16_t> frames, bool countSilence) {
  std::size_t handedBack = 0;
  std::size_t done = 0;  // samples written
  while (done < frames.size() && !queued_.empty()) {
    PlayBuffer& front = *queued_.front();
    // In samples, not frames: a stereo buffer of 100 frames with 60 played has 80 left. If 128
    // samples are asked and nothing else is queued, the other 48 become silence, 24 frames of
    // underrun.
    const std::size_t left = (front.FrameCount - frontPlayed_) * channels_;
    const std::size_t taken = std::min(left, frames.size() - done);
    std::copy_n(front.Frames + frontPlayed_ * channels_, taken, frames.begin() + done);
    done += taken;
    frontPlayed_ += taken / channels_;
    if (frontPlayed_ == front.FrameCount) {
      queued_.pop_front();
      frontPlayed_ = 0;
      // Comes after the last read of the buffer, since its owner may reuse it as soon as the flag
      // shows. The release pairs with the acquire in Done.
      front.Flags.fetch_or(BufferDone, std::memory_order_release);
      ++handedBack;
    }
  }
  std::fill(frames.begin() + done, frames.end(), int16_t{0});
  if (countSilence) underrun_ += (frames.size() - done) / channels_;
  return handedBack;
}

std::size_t PlayQueue::HandBackAll() {
  const std::size_t count = queued_.size();
  for (PlayBuffer* buffer : queued_) buffer->Flags.fetch_or(BufferDone, std::memory_order_release);
  queued_.clear();
  frontPlayed_ = 0;
  return count;
}

}  // namespace waveout
