#include "platform/wavein/BufferQueue.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace wavein {

BufferQueue::BufferQueue(unsigned channels, size_t ringFrames)
    : channels_(channels),
      frameBytes_(size_t{channels} * sizeof(int16_t)),
      ring_(ringFrames * channels),
      ringCapacity_(ringFrames) {}

WaveInResult BufferQueue::Prepare(CaptureBuffer& header) {
  if (header.data == nullptr || header.bufferLength == 0 || frameBytes_ == 0 ||
      header.bufferLength % frameBytes_ != 0) {
    return WaveInResult::InvalidBuffer;
  }
  prepared_.insert(&header);
  return WaveInResult::Ok;
}

WaveInResult BufferQueue::Add(CaptureBuffer& header) {
  if (!prepared_.contains(&header)) return WaveInResult::NotPrepared;
  // Queuing a header twice would hand it back twice while its caller already reuses it.
  if (IsQueued(header)) return WaveInResult::StillQueued;
  header.bytesRecorded = 0;
  header.flags.fetch_and(~CaptureDone);
  queued_.push_back(&header);
  return WaveInResult::Ok;
}

WaveInResult BufferQueue::Unprepare(CaptureBuffer& header) {
  if (IsQueued(header)) return WaveInResult::StillQueued;
  prepared_.erase(&header);
  return WaveInResult::Ok;
}

size_t BufferQueue::FrontSpace() const {
  if (queued_.empty()) return 0;
  // With 2 channels a frame is 4 bytes: a 4000-byte buffer holds 1000 frames, and with 300 written
  // 700 still fit.
  return queued_.front()->bufferLength / frameBytes_ - frontFrames_;
}

size_t BufferQueue::Room() const {
  size_t room = ringCapacity_ - ringCount_;
  for (const CaptureBuffer* header : queued_) room += header->bufferLength / frameBytes_;
  return room - frontFrames_;
}

size_t BufferQueue::Write(const int16_t* frames, size_t frameCount) {
  const size_t taken = std::min(frameCount, FrontSpace());
  if (taken == 0) return 0;
  uint8_t* out = queued_.front()->data + frontFrames_ * frameBytes_;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, frames, taken * frameBytes_);
  } else {
    for (size_t i = 0; i < taken * channels_; ++i) {
      const auto sample = static_cast<uint16_t>(frames[i]);
      out[2 * i] = static_cast<uint8_t>(sample & 0xFF);
      out[2 * i + 1] = static_cast<uint8_t>(sample >> 8);
    }
  }
  frontFrames_ += taken;
  return taken;
}

size_t BufferQueue::Fill(const int16_t* frames, size_t frameCount, size_t& handedBack) {
  size_t taken = 0;
  // Each pass either uses up the frames or fills the front buffer and hands it back, so the loop
  // ends.
  while (taken < frameCount && !queued_.empty()) {
    taken += Write(frames + taken * channels_, frameCount - taken);
    if (FrontSpace() == 0) {
      HandBack();
      ++handedBack;
    }
  }
  return taken;
}

size_t BufferQueue::Push(const int16_t* frames, size_t frameCount) {
  pushed_ += frameCount;
  size_t handedBack = Drain();
  // Older frames still waiting go first: then these wait behind them.
  const size_t taken = ringCount_ == 0 ? Fill(frames, frameCount, handedBack) : 0;
  frames += taken * channels_;
  frameCount -= taken;

  const size_t kept = std::min(frameCount, ringCapacity_ - ringCount_);
  for (size_t i = 0; i < kept; ++i) {
    const size_t slot = (ringHead_ + ringCount_ + i) % ringCapacity_;
    std::copy_n(frames + i * channels_, channels_, ring_.begin() + slot * channels_);
  }
  ringCount_ += kept;
  lost_ += frameCount - kept;
  return handedBack;
}

size_t BufferQueue::Drain() {
  size_t handedBack = 0;
  while (ringCount_ > 0 && !queued_.empty()) {
    // The waiting frames up to the ring's end are contiguous.
    const size_t run = std::min(ringCount_, ringCapacity_ - ringHead_);
    const size_t taken = Fill(ring_.data() + ringHead_ * channels_, run, handedBack);
    // When the waiting frames wrap, the loop goes round twice: head 6 of 8 with 5 waiting moves 2
    // frames, then 3 from slot 0.
    ringHead_ = (ringHead_ + taken) % ringCapacity_;
    ringCount_ -= taken;
  }
  if (ringCount_ == 0) ringHead_ = 0;
  return handedBack;
}

bool BufferQueue::HandBackFront() {
  if (queued_.empty()) return false;
  if (ringCount_ > 0) {
    const size_t run = std::min(ringCount_, ringCapacity_ - ringHead_);
    const size_t taken = Write(ring_.data() + ringHead_ * channels_, run);
    // Only frames that wrap past the ring's end leave a second piece; Write takes no more of it
    // than the front buffer has room for.
    if (taken == run && ringCount_ > run) Write(ring_.data(), ringCount_ - run);
  }
  ClearRing();
  HandBack();
  return true;
}

size_t BufferQueue::HandBackAll() {
  if (!HandBackFront()) return 0;
  size_t count = 1;
  for (; !queued_.empty(); ++count) HandBack();
  return count;
}

void BufferQueue::HandBack() {
  CaptureBuffer& header = *queued_.front();
  queued_.pop_front();
  header.bytesRecorded = static_cast<uint32_t>(frontFrames_ * frameBytes_);
  frontFrames_ = 0;
  header.flags.fetch_or(CaptureDone, std::memory_order_release);
}

bool BufferQueue::IsQueued(const CaptureBuffer& header) const {
  return std::find(queued_.begin(), queued_.end(), &header) != queued_.end();
}

}  // namespace wavein
