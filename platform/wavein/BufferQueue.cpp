#include "platform/wavein/BufferQueue.h"

#include <algorithm>

namespace wavein {

BufferQueue::BufferQueue(unsigned channels)
    : channels_(channels), frameBytes_(size_t{channels} * sizeof(int16_t)) {}

WaveInResult BufferQueue::Prepare(WaveHeader& header) {
  if (header.data == nullptr || header.bufferLength == 0 || frameBytes_ == 0 ||
      header.bufferLength % frameBytes_ != 0) {
    return WaveInResult::InvalidBuffer;
  }
  prepared_.insert(&header);
  return WaveInResult::Ok;
}

WaveInResult BufferQueue::Add(WaveHeader& header) {
  if (!prepared_.contains(&header)) return WaveInResult::NotPrepared;
  // Queuing a header twice would hand it back twice while its caller already reuses it.
  if (IsQueued(header)) return WaveInResult::StillQueued;
  header.bytesRecorded = 0;
  header.flags.fetch_and(~HeaderDone);
  queued_.push_back(&header);
  return WaveInResult::Ok;
}

WaveInResult BufferQueue::Unprepare(WaveHeader& header) {
  if (IsQueued(header)) return WaveInResult::StillQueued;
  prepared_.erase(&header);
  return WaveInResult::Ok;
}

size_t BufferQueue::FrontSpace() const {
  if (queued_.empty()) return 0;
  return queued_.front()->bufferLength / frameBytes_ - frontFrames_;
}

size_t BufferQueue::Write(const int16_t* frames, size_t frameCount) {
  const size_t taken = std::min(frameCount, FrontSpace());
  if (taken == 0) return 0;
  uint8_t* out = queued_.front()->data + frontFrames_ * frameBytes_;
  for (size_t i = 0; i < taken * channels_; ++i) {
    const auto sample = static_cast<uint16_t>(frames[i]);
    out[2 * i] = static_cast<uint8_t>(sample & 0xFF);
    out[2 * i + 1] = static_cast<uint8_t>(sample >> 8);
  }
  frontFrames_ += taken;
  return taken;
}

bool BufferQueue::HandBackFront() {
  if (queued_.empty()) return false;
  WaveHeader& header = *queued_.front();
  queued_.pop_front();
  header.bytesRecorded = static_cast<uint32_t>(frontFrames_ * frameBytes_);
  frontFrames_ = 0;
  header.flags.fetch_or(HeaderDone, std::memory_order_release);
  return true;
}

size_t BufferQueue::HandBackAll() {
  size_t count = 0;
  while (HandBackFront()) ++count;
  return count;
}

bool BufferQueue::IsQueued(const WaveHeader& header) const {
  return std::find(queued_.begin(), queued_.end(), &header) != queued_.end();
}

}  // namespace wavein
